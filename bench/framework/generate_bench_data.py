#!/usr/bin/env python3
"""Writes the framework benchmark's inputs into OUT_DIR:

  Resources/config/generated/full_json_runtime/ItemConfig.json   50,000 ItemConfig rows
  Resources/item_lang.txt         the "@" keys those rows use, as a line list
  lang_entries.json               100,000 Chinese entries in the "entries" shape

Deterministic (fixed seed), so runs compare. Usage: generate_bench_data.py OUT_DIR
"""
import json
import os
import random
import sys

HAN = "的一是在不了有和人这中大为上个国我以要他时来用们生到作地于出就分对成会可主发年动同工也能下过子说产种面而方后多定行学法所民得经十三之进着等部度家电力里如水化高自二理起小物现实加量都两体制机当使点从业本去把性好应开它合还因由其些然前外天政四日那社义事平形相全表间样与关各重新线内数正心反你明看原又么利比或但质气第向道命此变条只没结解问意建月公无系军很情者最立代想已通并提直题党程展五果料象员革位入常文总次品式活设及管特件长求老头基资边流路级少图山统接知较将组见计别她手角期根论运农指几九区强放决西被干做必战先回则任取据处队南给色光门即保治北造百规热领七海口东导器压志世金增争济阶油思术极交受联什认六共权收证改清己美再采转更单风切打白教速花带安场身车例真务具万每目至达走积示议声报斗完类八离华名确才科张信马节话米整空元况今集温传土许步群广石记需段研界拉林律叫且究观越织装影算低持音众书布复容儿须际商非验连断深难近矿千周委素技备半办青省列习响约支般史感劳便团往酸历市克何除消构府称太准精值号率族维划选标写存候毛亲快效斯院查江型眼王按格养易置派层片始却专状育厂京识适属圆包火住调满县局照参红细引听该铁价严龙飞"

def han(rng, n):
    return "".join(rng.choice(HAN) for _ in range(n))

def main(out):
    rng = random.Random(20261223)
    table_dir = os.path.join(out, "Resources", "config", "generated", "full_json_runtime")
    os.makedirs(table_dir, exist_ok=True)
    rows = []
    lang = []
    for i in range(50000):
        item_id = 100000 + i
        name_key = "@item_name_%d" % item_id
        desc_key = "@item_desc_%d" % item_id
        lang.append((name_key, han(rng, rng.randint(2, 6))))
        lang.append((desc_key, han(rng, rng.randint(10, 30))))
        row = {
            "id": item_id,
            "name": name_key,
            "isShow": rng.random() < 0.8,
            "type": rng.randint(1, 20),
            "quality": rng.randint(1, 6),
            "useRoleLevel": rng.randint(0, 80),
            "synthesizeConsume": [[rng.randint(100000, 149999), rng.randint(1, 10)]] if rng.random() < 0.3 else [],
            "sellObtain": [[1, rng.randint(1, 5000)]],
            "sellObtain2": [],
            "decomposeObtain": [[2, rng.randint(1, 50)], [3, rng.randint(1, 5)]] if rng.random() < 0.4 else [],
            "useOption": [],
            "expireTime": "" if rng.random() < 0.9 else "2027-01-01 00:00:00",
            "param1": str(rng.randint(0, 1000)),
            "param2": "",
            "param3": "",
            "bagType": rng.randint(1, 5),
            "showType": rng.randint(0, 3),
            "describe": desc_key,
            "minorDesc": "",
            "icon": "icon_item_%d" % item_id,
            "smallIcon": "icon_item_s_%d" % item_id,
            "getWay": [rng.randint(1, 300) for _ in range(rng.randint(0, 4))],
            "sort": rng.randint(0, 100000),
            "useGains": [[rng.randint(100000, 149999), rng.randint(1, 3)]] if rng.random() < 0.2 else [],
            "randomBox": [],
            "useSkip": rng.randint(0, 50),
            "redpoint": rng.randint(0, 1),
        }
        rows.append(row)
    with open(os.path.join(table_dir, "ItemConfig.json"), "w", encoding="utf-8") as f:
        json.dump({"rows": rows}, f, ensure_ascii=False, indent=1)
    with open(os.path.join(out, "Resources", "item_lang.txt"), "w", encoding="utf-8") as f:
        for key, text in lang:
            f.write(key + "\n" + text + "\n")
    entries = [{"key": "@lang_key_%d" % i, "value": han(rng, rng.randint(4, 24))} for i in range(100000)]
    with open(os.path.join(out, "lang_entries.json"), "w", encoding="utf-8") as f:
        json.dump({"entries": entries}, f, ensure_ascii=False, indent=1)

if __name__ == "__main__":
    main(sys.argv[1])
