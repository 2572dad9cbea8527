import { describe, expect, it } from "vitest";
import {
  codeKey,
  recognizePickupCodes,
  sameParcelPlace,
  type ParcelGroup,
} from "./recognizePickupCodes";

const eleven = Array.from({ length: 11 }, (_, index) => `A12-3-${index + 4}`).join(", ");

describe("recognizePickupCodes", () => {
  it.each<[string, string, ParcelGroup[]]>([
    ["a shelf code alone", "8-2-3021", [{ codes: ["8-2-3021"] }]],
    ["a bracketed bare code", " 【A1234】 ", [{ codes: ["A1234"] }]],
    [
      "a station message with brand, station and labelled code",
      "【菜鸟驿站】您的包裹已到XX小区菜鸟驿站，请凭取件码 8-2-3021 领取",
      [{ codes: ["8-2-3021"], station: "XX小区菜鸟驿站", source: "菜鸟驿站" }],
    ],
    ["spaced digits after a pickup label", "取件码 1 2 3 4 5 6", [{ codes: ["123456"] }]],
    ["spelled digits after a pickup label", "取件码 一二三四", [{ codes: ["1234"] }]],
    [
      "a locker code split over two lines",
      "丰巢快递柜 取件码：12345\n678",
      [{ codes: ["12345678"], station: "丰巢快递柜" }],
    ],
    ["a month and year", "12-2025", []],
    ["a year", "2024", []],
    ["a mainland mobile number", "13812345678", []],
    ["a bare verification code", "验证码 123456", []],
    ["a pickup verification code", "取件验证码 123456", [{ codes: ["123456"] }]],
    [
      "a verification code after the pickup code",
      "取件码 123456，验证码 654321",
      [{ codes: ["123456"] }],
    ],
    ["a cloud-drive extraction code", "链接: https://pan.baidu.com/s/1abc 提取码: abcd", []],
    ["the same code twice", "取件码 8-2-3021 取件码 8-2-3021", [{ codes: ["8-2-3021"] }]],
    ["more than three unlabelled tokens", "您的快递已到驿站 AB12 CD34 EF56 GH78 请及时领取", []],
    [
      "a store pickup in Taiwan",
      "【7-ELEVEN】您的包裹已送達信義門市，取貨驗證碼 123456",
      [{ codes: ["123456"], station: "信義門市", source: "7-ELEVEN" }],
    ],
    ["an English pickup code", "Your parcel is ready. Pickup code: 4471.", [{ codes: ["4471"] }]],
    [
      "a labelled address",
      "【顺丰速运】您的快件已放入丰巢智能柜，取件码 56781234，地址：上海市徐汇区漕溪北路88号",
      [
        {
          codes: ["56781234"],
          station: "丰巢智能柜",
          address: "上海市徐汇区漕溪北路88号",
          source: "顺丰速运",
        },
      ],
    ],
    [
      "two stations in one text",
      "包裹已到菜鸟驿站 取件码 1-2-3456\n包裹已到妈妈驿站 取件码 2-3-4567",
      [
        { codes: ["1-2-3456"], station: "菜鸟驿站" },
        { codes: ["2-3-4567"], station: "妈妈驿站" },
      ],
    ],
    [
      "a list of codes after one label",
      "取件码 1-2-3001、1-2-3002 和 1-2-3003",
      [{ codes: ["1-2-3001", "1-2-3002", "1-2-3003"] }],
    ],
    ["a code to collect with", "请凭 A-1234 到驿站取件", [{ codes: ["A-1234"], station: "驿站" }]],
    ["a quantity is not a code", "取件码 1234 5678件", [{ codes: ["1234"] }]],
    ["a file-transfer message", "文件快递柜 取件码 123456", []],
    ["not a text", 42, []] as unknown as [string, string, ParcelGroup[]],
  ])("%s", (_, text, groups) => {
    expect(recognizePickupCodes(text)).toEqual(groups);
  });

  it("puts eleven codes of one station into a group of ten and a group of one", () => {
    const groups = recognizePickupCodes(
      `【兔喜生活】您的快递已到达幸福里兔喜生活超市，取件码 ${eleven}`,
    );
    expect(groups.map((group) => group.codes.length)).toEqual([10, 1]);
    expect(groups[1]).toMatchObject({ codes: ["A12-3-14"], source: "兔喜生活" });
  });

  it("does not read a code cut in half at the end of a long text", () => {
    const tail = "取件码 12-3-456";
    const filler = "您的包裹已到驿站。".repeat(450).slice(0, 4000 - tail.length);
    expect(recognizePickupCodes(filler + tail)).toEqual([]);
    expect(recognizePickupCodes(filler.slice(0, 3000) + tail)[0].codes).toEqual(["12-3-456"]);
  });
});

describe("codeKey and sameParcelPlace", () => {
  it.each([
    ["a-12_3 4", "A1234"],
    ["ａｂ－１２", "AB12"],
  ])("codeKey(%s) is %s", (code, key) => {
    expect(codeKey(code)).toBe(key);
  });

  it.each([
    ["XX小区菜鸟驿站", "xx小区 菜鸟驿站", true],
    ["XX小区菜鸟驿站", "菜鸟驿站", true],
    ["", "幸福里", true],
    ["驿站", "幸福里兔喜生活", true],
    ["幸福里兔喜生活", "XX小区菜鸟驿站", false],
  ])("sameParcelPlace(%s, %s) is %s", (a, b, same) => {
    expect(sameParcelPlace(a, b)).toBe(same);
  });
});
