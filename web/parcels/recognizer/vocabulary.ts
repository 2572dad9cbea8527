// Word lists and pattern pieces of the pickup-code recognizer. Members are listed in the order
// in which they are tried: where several match at one place, the earlier one wins. Every
// repetition is bounded so that no text can make a pattern slow.

/** Joins words into one alternation, escaping what regular expressions treat specially. */
export function anyOf(words: readonly string[]): string {
  return `(?:${words.map((word) => word.replace(/[.*+?^${}()|[\]\\/-]/g, "\\$&")).join("|")})`;
}

/** Optional white space, bounded. */
export const WS = "\\s{0,12}";
/** Optional blanks or tabs, bounded. */
export const BLANKS = "[ \\t]{0,12}";

export const CODE_CHAR = "[A-Za-z0-9]";
/** Letters or digits, optionally in parts joined by `-` or `_` with blanks or tabs around. */
export const CODE_TOKEN =
  "[A-Za-z0-9]{1,40}(?:[ \\t]{0,4}[-_][ \\t]{0,4}[A-Za-z0-9]{1,40}){0,12}(?![A-Za-z0-9_-]|[ \\t]{1,12}[-_])";

export const OPEN_CODE_BRACKET = '[【\\[「『(“"]';
export const CLOSE_CODE_BRACKET = '[】\\]」』)”"]';

const PICKUP_VERBS = ["取件", "取货", "取貨", "提货", "提貨", "自提", "提取", "提件"];
const PICKUP_NOUNS = [
  "验证码",
  "驗證碼",
  "密码",
  "密碼",
  "编码",
  "編碼",
  "编号",
  "編號",
  "号码",
  "號碼",
  "码",
  "碼",
  "号",
  "號",
];
const LOCKER_OPEN = ["开箱", "開箱", "开柜", "開櫃", "柜门", "櫃門"];

export const PICKUP_LABEL =
  `(?:${anyOf(PICKUP_VERBS)}${WS}${anyOf(PICKUP_NOUNS)}` +
  `|${anyOf(LOCKER_OPEN)}${WS}${anyOf(["密码", "密碼", "码", "碼"])}` +
  `|\\b(?:pick-up|pick up|pickup|collection|locker)${WS}(?:codes|code|pins|pin)\\b)`;

export const LABEL_LINK =
  `${WS}(?:(?:分别|分別|依次)(?:为|為|是)?|为|為|是|\\b(?:is|are)\\b)?` +
  `${WS}[:=-]?${WS}${OPEN_CODE_BRACKET}?${WS}`;

export const STATION_WORDS = [
  "菜鸟驿站",
  "菜鳥驛站",
  "多多驿站",
  "多多驛站",
  "兔喜生活",
  "兔喜快递超市",
  "妈妈驿站",
  "媽媽驛站",
  "中邮驿站",
  "中郵驛站",
  "快递驿站",
  "快遞驛站",
  "驿站",
  "驛站",
  "喵站",
  "快递超市",
  "快遞超市",
  "快递柜",
  "快遞櫃",
  "丰巢柜",
  "豐巢櫃",
  "丰巢智能柜",
  "豐巢智能櫃",
  "蜂巢柜",
  "蜂巢櫃",
  "速递易",
  "速遞易",
  "格格柜",
  "格格櫃",
  "智能快件箱",
  "智能柜",
  "智能櫃",
  "自提柜",
  "自提櫃",
  "自提点",
  "自提點",
  "代收点",
  "代收點",
  "服务站",
  "服務站",
  "快递站",
  "快遞站",
  "顺丰站",
  "順豐站",
  "营业点",
  "營業點",
  "营业部",
  "營業部",
  "门店",
  "門店",
  "门市",
  "門市",
  "便利店",
  "超市",
  "i郵箱",
  "i邮箱",
];
export const STATION_WORD = anyOf(STATION_WORDS);
export const BARE_STATION_WORDS = new Set(STATION_WORDS.map((word) => word.toUpperCase()));

export const ARRIVAL_WORD = `${anyOf([
  "已到達",
  "已到达",
  "已到",
  "已送达",
  "已送達",
  "已存入",
  "已放入",
  "已放至",
  "放入",
  "存入",
  "放进",
  "放進",
  "放在",
  "存放在",
  "存放于",
  "存放於",
  "前往",
  "请到",
  "請到",
  "到达",
  "到達",
  "送达",
  "送達",
  "送到",
  "送至",
  "放至",
  "到",
  "至",
  "于",
  "於",
  "在",
])}了?`;

/** What may not follow an arrival word for it to introduce a place. */
export const DATE_GUARD = `(?!${WS}[0-9]{1,4}${WS}(?:[/月年日天]|号前|號前)|${WS}${anyOf([
  "本週",
  "本周",
  "下週",
  "下周",
  "今天",
  "明天",
  "今日",
  "明日",
])})`;

export const STORE_BRAND = `(?:7-?ELEVEN|7-?11|${anyOf([
  "統一超商",
  "统一超商",
  "小七",
  "全家便利商店",
  "全家便利店",
])}|FamilyMart|全家|萊爾富|莱尔富|Hi-?Life|OK\\s{0,4}mart|OK超商|OK便利商店|蝦皮店到店|虾皮店到店)`;
export const LATIN_STORE_TAG = "(?:7-?ELEVEN|7-?11|FamilyMart|Hi-?Life|OK\\s{0,4}mart)";
export const PLAIN_STORE_NAMES = new Set(
  [
    "全家便利商店",
    "全家便利店",
    "蝦皮店到店",
    "虾皮店到店",
    "OK便利商店",
    "統一超商",
    "统一超商",
  ].map((name) => name.toUpperCase()),
);

export const COURIER_WORD = `(?:${anyOf([
  "快递",
  "快遞",
  "快件",
  "包裹",
  "邮件",
  "郵件",
  "驿站",
  "驛站",
  "丰巢",
  "豐巢",
  "菜鸟",
  "菜鳥",
  "兔喜",
  "喵站",
  "快递柜",
  "快遞櫃",
  "智能柜",
  "智能櫃",
  "自提",
  "取件",
  "取货",
  "取貨",
  "提货",
  "提貨",
  "签收",
  "簽收",
  "派送",
  "派件",
  "到站",
  "入柜",
  "入櫃",
  "店到店",
  "交貨便",
  "賣貨便",
  "超商取貨",
])}|parcel|package|pick[ \\t-]{0,3}up|locker|courier)`;

export const FILE_SHARING_WORD = `(?:${anyOf([
  "网盘",
  "網盤",
  "云盘",
  "雲盤",
  "pan.",
  "百度",
  "夸克",
  "誇克",
  "阿里云盘",
  "分享文件",
  "分享的文件",
  "分享檔案",
  "分享的檔案",
  "链接",
  "鏈接",
  "連結",
])})`;

export const FILE_TRANSFER_SERVICE = `(?:cowtransfer|airportal|filecodebox|${anyOf([
  "文件快递柜",
  "文件快遞櫃",
  "文件中转",
  "文件中轉",
  "文件待查收",
  "檔案待查收",
])})`;

export const VERIFICATION_LABEL = `(?:${anyOf([
  "验证码",
  "驗證碼",
  "校验码",
  "校驗碼",
  "动态码",
  "動態碼",
])}|verification\\s{0,4}code)`;
export const PICKUP_VERB_BEFORE_VERIFICATION = `${anyOf([
  "取件",
  "取货",
  "取貨",
  "提货",
  "提貨",
  "领货",
  "領貨",
])}${WS}$`;

export const STOP_WORDS = new Set([
  "IS",
  "ARE",
  "CODE",
  "PIN",
  "NONE",
  "NULL",
  "UNKNOWN",
  "UNAVAILABLE",
  "INVALID",
  "EXPIRED",
  "READY",
  "PENDING",
  "WAITING",
  "PLEASE",
  "HTTP",
  "HTTPS",
]);

export const SPELLED_DIGITS: Readonly<Record<string, string>> = {
  零: "0",
  〇: "0",
  洞: "0",
  一: "1",
  幺: "1",
  么: "1",
  二: "2",
  两: "2",
  兩: "2",
  三: "3",
  四: "4",
  五: "5",
  六: "6",
  七: "7",
  拐: "7",
  八: "8",
  九: "9",
  勾: "9",
};

export const LOCKER_WORD = `(?:${anyOf([
  "丰巢",
  "豐巢",
  "蜂巢",
  "快递柜",
  "快遞櫃",
  "智能柜",
  "智能櫃",
  "自提柜",
  "自提櫃",
  "速递易",
  "速遞易",
  "格格柜",
  "格格櫃",
  "智能快件箱",
])}|locker)`;

export const SEVERAL_PARCELS = `(?:(?:(?<![0-9])[2-9]|[0-9]{2,12})${WS}[個个件]|[多两兩][個个件])`;

export const CONTACT_CONTEXT =
  `(?:尾号|尾號|末${WS}(?:[0-9]{1,12}|[一二三四五六七八九])${WS}[位码碼]|${anyOf([
    "单号",
    "單號",
    "运单",
    "運單",
    "订单",
    "訂單",
    "物流号",
    "物流號",
    "手机",
    "手機",
    "电话",
    "電話",
    "致电",
    "致電",
    "联系",
    "聯繫",
    "聯絡",
    "客服",
    "热线",
    "熱線",
    "验证码",
    "驗證碼",
    "校验码",
    "校驗碼",
    "动态码",
    "動態碼",
  ])}|tel|phone|mobile|order|tracking|waybill)` + `(?:[^\\n。；;，,]{0,4}|[:：]\\n)`;

export const NUMBER_LABEL = `(?:${anyOf([
  "编号",
  "編號",
  "号码",
  "號碼",
  "会员",
  "會員",
  "卡号",
  "卡號",
  "金额",
  "金額",
  "积分",
  "積分",
  "价格",
  "價格",
  "¥",
  "￥",
  "$",
])}|\\bno\\.|\\bno|#)[:：为為是]?${WS}`;

export const ADDRESS_UNIT_BEFORE_NUMBER = `${anyOf([
  "栋",
  "棟",
  "幢",
  "单元",
  "單元",
  "楼",
  "樓",
  "层",
  "層",
  "座",
  "弄",
  "巷",
  "路",
  "街",
  "门牌",
  "門牌",
  "商铺",
  "商舖",
  "铺",
  "舖",
  "期",
])}[:：#-]?`;

const QUANTITY_UNITS = [
  "小时",
  "小時",
  "分钟",
  "分鐘",
  "单元",
  "單元",
  "公里",
  "年",
  "月",
  "日",
  "号",
  "號",
  "点",
  "點",
  "时",
  "時",
  "分",
  "秒",
  "元",
  "块",
  "塊",
  "件",
  "个",
  "個",
  "天",
  "周",
  "週",
  "栋",
  "棟",
  "幢",
  "楼",
  "樓",
  "层",
  "層",
  "室",
  "户",
  "戶",
  "弄",
  "巷",
  "路",
  "街",
  "道",
  "米",
  "%",
  "折",
];
/** A unit after a number: the number is a quantity, not a code. */
export const UNIT_AFTER = new RegExp(
  `^(?:${WS}(?:${anyOf(QUANTITY_UNITS)}|(?:km|kg|g)\\b|ml)|[:：.][0-9])`,
  "i",
);
/** The same for a locker number, read from the start of the rest of its line. */
export const UNIT_AFTER_LOCKER_NUMBER = new RegExp(
  `^(?:[ \\t]{0,12}(?:(?![点點](?:击|擊|此|这|這))${anyOf(QUANTITY_UNITS)}|(?:km|kg|g|ml)\\b)|[:：.][0-9])`,
  "i",
);

export const ADDRESS_UNIT = anyOf([
  "省",
  "市",
  "区",
  "區",
  "县",
  "縣",
  "镇",
  "鎮",
  "乡",
  "鄉",
  "村",
  "街道",
  "街",
  "路",
  "巷",
  "弄",
  "号",
  "號",
  "栋",
  "棟",
  "楼",
  "樓",
  "层",
  "層",
  "室",
  "大厦",
  "大廈",
  "广场",
  "廣場",
  "门楼",
  "門樓",
]);

export const SHELF_WORD = anyOf([
  "货架",
  "貨架",
  "货位",
  "貨位",
  "库位",
  "庫位",
  "柜",
  "櫃",
  "格",
  "架",
]);

export const STATION_LABEL = `${anyOf([
  "驿站",
  "驛站",
  "站点",
  "站點",
  "网点",
  "網點",
  "门店",
  "門店",
  "自提点",
  "自提點",
  "代收点",
  "代收點",
  "取件点",
  "取件點",
  "取貨點",
  "取货点",
  "取件站",
  "快递柜",
  "快遞櫃",
  "智能柜",
  "智能櫃",
  "自提柜",
  "自提櫃",
  "柜机",
  "櫃機",
])}(?:名称|名稱)?[:：]`;

export const STORE_LABEL = `(?:取貨|取货|取件|收件|配達|配达)?(?:門市|门市|店舖|店铺)(?:名稱|名称)?[:：]`;

export const ARRIVED_AT_WORD = anyOf([
  "已到達",
  "已到达",
  "已到",
  "已存入",
  "已放入",
  "已放至",
  "已放在",
  "存放在",
  "存放于",
  "存放於",
  "放在",
]);

export const COMMON_PLACES = new Set([
  "站",
  "店",
  "柜",
  "櫃",
  "柜机",
  "櫃機",
  "门口",
  "門口",
  "现场",
  "現場",
  "附近",
  "楼下",
  "樓下",
  "指定地点",
  "指定地點",
  "货架",
  "貨架",
]);

export const CLICK_WORD = `(?:请|請)?${anyOf([
  "點擊",
  "点击",
  "點此",
  "点此",
  "點這裡",
  "点这里",
  "按此",
  "按這裡",
  "按这里",
  "查看",
  "查詢",
  "查询",
])}`;

export const ADDRESS_LABEL = `${anyOf(["地址", "位置", "地點", "地点"])}[:：为為是]`;
export const ADDRESS_TAIL_WORD = anyOf([
  "请",
  "請",
  "电话",
  "電話",
  "联系",
  "聯繫",
  "取件",
  "取货",
  "取貨",
  "提货",
  "提貨",
  "营业",
  "營業",
  "备注",
  "備註",
]);

export const COURIER_COMPANY_LABEL = `${anyOf([
  "快遞公司",
  "快递公司",
  "承運商",
  "承运商",
  "物流公司",
  "快遞品牌",
  "快递品牌",
])}[:：]`;

export const MESSAGE_START = `\\n(?=您的|您|包裹|快递|快遞|快件|已到|已送达|已送達)`;

export const USE_CODE_TRACKING = /^(?:SF|JD|JDX|YT|ZTO|STO)[0-9]{8,}$/;
export const LOOSE_TRACKING = /^(?:SF|JD|JDX|YT|ZTO|STO|YD|EMS|JT)[0-9]{6,}$/;

/** A bracketed tag: a Latin store tag, or up to 31 characters with a CJK ideograph among them. */
export const BRACKETED_TAG = `[【\\[〖]\\s{0,8}(${LATIN_STORE_TAG}|[^\\]】〗\\n]{0,15}[\\u4e00-\\u9fff][^\\]】〗\\n]{0,15}?)\\s{0,8}[】\\]〗]`;

/** Phrase characters of stations, stores and addresses (the basic CJK block). */
export const CJK = "\\u4e00-\\u9fa5";
