// Folding of short chat texts before they are matched: width and compatibility forms,
// case, blanks, and Simplified characters turned into their Traditional forms, so that
// every pattern of the assistant is written once, in Traditional characters.

const SIMPLIFIED =
  "们这个会开说时间点医药发该还为门车东问见长马习学书买卖听记让认请语读谁调过进远选钟电单约诊复觉应么对边头实现样动关爱气从给业经没吗欢乐无妈话饭钱岁难题写机场帮办别处万与两亲讲谢识诉试课谈论运连达适邮银错闭队阳际陈页顺须顾领风饮饿馆鱼鸡鸟黄齐龙体价众优伤传尽层带广庆当总恋态惊战户扫护报换据数断旧显术杂权条来极标树桥梦检楼汉汤测满灯热状独猫环画疗盖种积称稳笔简类红级线练组细结绝继续维绿网罗职联脑节获虽补装规视观计订讨训议讯许设证评词译询详误贝负贵费资赛赶转软轻较辆迁违递邻释铁锁键镜闲闻阅阶陆险随静顶项顿预频额飞驾验骑齿丰驿圆韵虾柜区号剧戏礼账帐惯历钥岛宝灵爷孙儿华汇纸裤袜饺馒粮盐酱渐杀伞灿烂厅厨厕卫净洁叠篮寿宾润涨浅烧炉码砖确竞笼签粤紧纪纳织终绍绑绕绘络统绳缓编缘缩罚胜胆脱艺芦苏荐莲营萝蓝虑虫览贡财责败货质购贴贸赔跃轮输辑迟钉针钓铃铺链锅锻镇闪闹闷阔阵隐雾韩颗颜饰驶驻骂骗鲜鸭鹅麦";
const TRADITIONAL =
  "們這個會開說時間點醫藥發該還為門車東問見長馬習學書買賣聽記讓認請語讀誰調過進遠選鐘電單約診復覺應麼對邊頭實現樣動關愛氣從給業經沒嗎歡樂無媽話飯錢歲難題寫機場幫辦別處萬與兩親講謝識訴試課談論運連達適郵銀錯閉隊陽際陳頁順須顧領風飲餓館魚雞鳥黃齊龍體價眾優傷傳盡層帶廣慶當總戀態驚戰戶掃護報換據數斷舊顯術雜權條來極標樹橋夢檢樓漢湯測滿燈熱狀獨貓環畫療蓋種積稱穩筆簡類紅級線練組細結絕繼續維綠網羅職聯腦節獲雖補裝規視觀計訂討訓議訊許設證評詞譯詢詳誤貝負貴費資賽趕轉軟輕較輛遷違遞鄰釋鐵鎖鍵鏡閒聞閱階陸險隨靜頂項頓預頻額飛駕驗騎齒豐驛圓韻蝦櫃區號劇戲禮賬帳慣歷鑰島寶靈爺孫兒華匯紙褲襪餃饅糧鹽醬漸殺傘燦爛廳廚廁衛淨潔疊籃壽賓潤漲淺燒爐碼磚確競籠簽粵緊紀納織終紹綁繞繪絡統繩緩編緣縮罰勝膽脫藝蘆蘇薦蓮營蘿藍慮蟲覽貢財責敗貨質購貼貿賠躍輪輸輯遲釘針釣鈴鋪鏈鍋鍛鎮閃鬧悶闊陣隱霧韓顆顏飾駛駐罵騙鮮鴨鵝麥";

/** Each Simplified character of the table and its Traditional form, one to one. */
export const SIMPLIFIED_TO_TRADITIONAL: ReadonlyMap<string, string> = new Map(
  [...SIMPLIFIED].map((character, index) => [character, [...TRADITIONAL][index]]),
);

export function toTraditionalChars(text: string): string {
  let out = "";
  for (const character of text) out += SIMPLIFIED_TO_TRADITIONAL.get(character) ?? character;
  return out;
}

/** NFKC, trimmed, lower case, Traditional characters, one blank for every run of blanks. */
export function foldReply(text: string): string {
  return toTraditionalChars(text.normalize("NFKC").trim().toLowerCase()).replace(/\s+/g, " ");
}
