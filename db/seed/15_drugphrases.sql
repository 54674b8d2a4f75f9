-- Drug and herb words whose pinyin initials a general phrase list gets wrong:
-- the initials a pharmacist types for them.  重 in 重酒石酸 reads chong; 术 zhu
-- in the formulas that name the herb (枳术丸 ZZW, 术附汤 ZFT); 射 ye in the herb
-- 射干 (射干麻黄汤 YGMHT), not where 注射 stands before 干.  These stay whole
-- words, since their characters read otherwise in common words and in other
-- drug names (手术, 注射).  The herb words ending in 参 keep a general phrase
-- that starts with 参 read can from reaching into them (洋参保肺丸 YSBFW, not
-- the 参保 of the insurance).
--
-- A single character is its drug reading: the reading drug and herb names give
-- it, decided once for each character of more than one reading that drug names
-- hold, where no phrase covers it.  db/chars/build-phrasetable reads these rows
-- too, so that the common words that read such a character otherwise come out
-- as general phrases (参加 CJ, 参差 CC, 收藏 SC, 冷藏 LC, 重要 ZY, 咳声叹气
-- KSTQ).  Characters whose drug names disagree keep their commonest reading and
-- the other reading goes by word: 术 shu (白术, 苍术, 莪术 zhu), 阿 a (阿胶,
-- 东阿 e), 枸 gou (枸橼 ju), 射 she (射干 ye), 壳 ke (as 罂粟壳, 枳壳 and 蛤壳
-- are typed), 给 gei (给药).  The common words listed here with a single
-- character's other reading (蛤蟆 HM, 纤夫 QF, 咖喱 GL, 雪茄 XJ) keep it as well.
--
-- The rows replace what an earlier load left, so the file can be laid over an
-- existing database; the stored initials drawn from names follow them.
INSERT INTO XT_YPPYCZ (CZ0000, PY0000) VALUES
 ('人参', 'RS'),
 ('党参', 'DS'),
 ('丹参', 'DS'),
 ('玄参', 'XS'),
 ('苦参', 'KS'),
 ('沙参', 'SS'),
 ('红参', 'HS'),
 ('白参', 'BS'),
 ('生晒参', 'SSS'),
 ('太子参', 'TZS'),
 ('西洋参', 'XYS'),
 ('拳参', 'QS'),
 ('芪参', 'QS'),
 ('苓参', 'LS'),
 ('参麦', 'SM'),
 ('参芪', 'SQ'),
 ('参苓', 'SL'),
 ('参附', 'SF'),
 ('参松', 'SS'),
 ('参茸', 'SR'),
 ('参桂', 'SG'),
 ('参芍', 'SS'),
 ('参芎', 'SX'),
 ('参蛤', 'SG'),
 ('参莲', 'SL'),
 ('参七', 'SQ'),
 ('参精', 'SJ'),
 ('参归', 'SG'),
 ('参术', 'SZ'),
 ('参一', 'SY'),
 ('参仙', 'SX'),
 ('参龙', 'SL'),
 ('参枣', 'SZ'),
 ('参柏', 'SB'),
 ('参贝', 'SB'),
 ('参乌', 'SW'),
 ('参杞', 'SQ'),
 ('参芦', 'SL'),
 ('参鹿', 'SL'),
 ('参志', 'SZ'),
 ('参蚁', 'SY'),
 ('参丹', 'SD'),
 ('参黄', 'SH'),
 ('参竹', 'SZ'),
 ('参梅', 'SM'),
 ('参藿', 'SH'),
 ('参须', 'SX'),
 ('重酒石酸', 'CJSS'),
 ('黛蛤', 'DG'),
 ('海蛤', 'HG'),
 ('蛤壳', 'GK'),
 ('蛤粉', 'GF'),
 ('枳术', 'ZZ'),
 ('苓桂术甘', 'LGZG'),
 ('山参', 'SS'),
 ('林下参', 'LXS'),
 ('吉林参', 'JLS'),
 ('参三七', 'SSQ'),
 ('射干', 'YG'),
 ('注射干', 'ZSG'),
 ('术附', 'ZF'),
 ('重感', 'ZG'),
 ('东阿', 'DE'),
 ('文蛤', 'WG'),
 ('洋参', 'YS'),
 ('子参', 'ZS'),
 ('节参', 'JS'),
 ('海参', 'HS'),
 ('刺参', 'CS'),
 ('丽参', 'LS'),
 ('旗参', 'QS'),
 ('调中', 'TZ'),
 ('荠苨', 'JN'),
 ('苣荬', 'QM'),
 ('茄尼', 'QN'),
 ('阿胶', 'EJ'),
 ('枸橼', 'JY'),
 -- 术 zhu in the herb names beside 白术 and 苍术; 脯 pu in the amino acids (果脯
 -- fu); 荨 xun in the rash, qian in the plant; 蛸 xiao in 螵蛸, whose readings
 -- the phrase list holds equally often.
 ('於术', 'YZ'),
 ('于术', 'YZ'),
 ('茅术', 'MZ'),
 ('赤术', 'CZ'),
 ('冬术', 'DZ'),
 ('脯氨', 'PA'),
 ('荨麻疹', 'XMZ'),
 ('螵蛸', 'PX'),
 -- Words of drug catalogues and wards that read 参 can and 重 zhong, which the
 -- general phrase list lacks: 参比制剂, 参检, 重危病人.
 ('参比', 'CB'),
 ('参检', 'CJ'),
 ('重危', 'ZW'),
 ('重患', 'ZH'),
 -- Words of the store and the wards that read a character otherwise than its
 -- drug reading: 皮重 zhong (the tare), 折 she in the losses of weighing, 给 ji
 -- where something is supplied or paid out, 咯 ka as in 咯血, 调 tiao where
 -- prescriptions are made up, not diao of stock moved between stores (调拨), and
 -- 重 zhong in 鼻塞声重, a sign of a cold that herbal remedies are given for.
 ('皮重', 'PZ'),
 ('折耗', 'SH'),
 ('折秤', 'SC'),
 ('给付', 'JF'),
 ('配给', 'PJ'),
 ('补给', 'BJ'),
 ('咯痰', 'KT'),
 ('处方调配', 'CFTP'),
 ('集中调配', 'JZTP'),
 ('鼻塞声重', 'BSSZ'),
 -- Each character's drug reading.  Read otherwise than the character table has it:
 ('参', 'S'),   -- shen: 人参, 丹参, 珠子参, 参苏丸 (cen, can: 参差, 参加)
 ('藏', 'Z'),   -- zang: 藏红花, 藏木香, 藏菖蒲, 藏茵陈, 藏青果 (cang: 收藏, 冷藏)
 ('咳', 'K'),   -- ke: 止咳, 咳喘宁, 咳特灵 (hai: the sigh)
 ('重', 'C'),   -- chong: 重楼, 重组, 重酒石酸 (zhong: 重要, 重量, 重质, 重感灵)
 ('咀', 'J'),   -- ju: 咀嚼片 (zui: 咀 for 嘴)
 ('葚', 'S'),   -- shen: 桑葚 (ren: 桑葚儿)
 ('椹', 'S'),   -- shen: 桑椹 (zhen: the chopping block)
 ('纤', 'X'),   -- xian: 纤溶酶, 纤维 (qian: 纤夫, 拉纤)
 ('蛸', 'X'),   -- xiao: 海螵蛸, 桑螵蛸 (shao: 蟏蛸)
 ('蛤', 'G'),   -- ge: 蛤蚧, 文蛤, 海蛤壳 (ha: 蛤蟆)
 ('咖', 'K'),   -- ka: 咖啡因, 氨咖黄敏 (ga: 咖喱)
 ('燀', 'C'),   -- chan: 燀桃仁
 ('茄', 'Q'),   -- qie: 颠茄, 荜澄茄, 番茄红素, 茄尼醇 (jia: 雪茄, 茄克)
 -- Read as the character table has it, a close call or another reading in use:
 ('楂', 'Z'),   -- zha: 山楂 (cha)
 ('蔓', 'M'),   -- man: 蔓荆子 (wan: 瓜蔓)
 ('焯', 'C'),   -- chao: 焯苦杏仁 (zhuo)
 ('荠', 'Q'),   -- qi: 荸荠 (ji: 荠菜)
 ('苣', 'J'),   -- ju: 菊苣 (qu: 苣荬菜)
 ('荨', 'Q'),   -- qian: 荨麻 (xun: 荨麻疹, a word of its own)
 ('茜', 'Q'),   -- qian: 茜草, 茜草双酯 (xi)
 ('芥', 'J'),   -- jie: 芥子, 荆芥, 白芥子 (gai: 芥菜, 芥蓝)
 ('艾', 'A'),   -- ai: 艾叶, 艾司唑仑, 艾附暖宫丸 (yi: 自怨自艾)
 ('长', 'C'),   -- chang: 长春西汀, 长春新碱, 中长链 (zhang: 生长, 成长)
 ('行', 'X'),   -- xing: 王不留行, 行气 (hang: 银行)
 ('调', 'T'),   -- tiao: 调经, 调胃承气汤, 川芎茶调散 (diao: 调查)
 ('降', 'J'),   -- jiang: 降香, 降压, 降钙素, 降纤酶 (xiang)
 ('单', 'D'),   -- dan: 单硝酸, 单抗 (shan, chan)
 ('卡', 'K'),   -- ka: 卡托普利, 利多卡因 (qia)
 ('乐', 'L'),   -- le: 普乐安, 可乐定, 乐脉 (yue)
 ('便', 'B'),   -- bian: 便秘通, 便通 (pian)
 ('强', 'Q'),   -- qiang: 强力枇杷露, 芪苈强心, 强的松 (jiang)
 ('番', 'F'),   -- fan: 番泻叶, 番红花, 番茄红素 (pan)
 ('泊', 'B'),   -- bo: 丙泊酚, 依托泊苷, 卡泊三醇 (po)
 ('炮', 'P'),   -- pao: 炮姜, 炮附片 (bao)
 ('角', 'J'),   -- jiao: 羚羊角, 鹿角, 槐角, 麦角 (jue)
 ('解', 'J'),   -- jie: 解毒, 电解质 (xie)
 ('朝', 'C'),   -- chao: 朝鲜红参 (zhao)
 ('石', 'S'),   -- shi: 石决明, 滑石, 炉甘石 (dan)
 ('吖', 'A'),   -- a: 依沙吖啶 (ya)
 ('咯', 'L'),   -- luo: 吡咯, 咯萘啶 (ka: 咯血)
 ('奇', 'Q'),   -- qi: 阿奇霉素 (ji)
 ('恶', 'E'),   -- e: 磺胺甲恶唑 (wu)
 ('臭', 'C'),   -- chou: 臭梧桐, 臭灵丹草 (xiu)
 ('芦', 'L'),   -- lu: 芦根, 芦荟, 藜芦, 曲克芦丁 (hu)
 ('蔚', 'W'),   -- wei: 茺蔚子 (yu)
 ('荑', 'Y'),   -- yi: 芜荑 (ti)
 ('澄', 'C'),   -- cheng: 荜澄茄 (deng)
 ('尿', 'N'),   -- niao: 尿激酶, 尿素, 氟尿嘧啶 (sui)
 ('泌', 'M'),   -- mi: 宁泌泰, 泌尿 (bi)
 ('秘', 'M'),   -- mi: 便秘通 (bi)
 ('屏', 'P'),   -- ping: 玉屏风 (bing)
 ('扁', 'B'),   -- bian: 白扁豆, 扁桃体 (pian)
 ('龟', 'G'),   -- gui: 龟甲, 龟龄集 (jun, qiu)
 ('匮', 'K'),   -- kui: 金匮肾气丸 (gui)
 ('刹', 'S'),   -- sha: 尼可刹米 (cha)
 ('折', 'Z'),   -- zhe: 依折麦布 (she)
 ('蛇', 'S'),   -- she: 蛇床子, 蛇胆川贝液 (yi)
 ('车', 'C'),   -- che: 车前子, 紫河车 (ju)
 ('汤', 'T'),   -- tang: 四君子汤 (shang)
 ('铅', 'Q'),   -- qian: 铅丹 (yan)
 ('侧', 'C'),   -- ce: 侧柏叶 (zhai, ze)
 ('纤夫', 'QF'),
 ('拉纤', 'LQ'),
 ('纤绳', 'QS'),
 ('蛤蟆', 'HM'),
 ('雪蛤', 'XH'),
 ('咖喱', 'GL'),
 ('恶寒', 'WH'),  -- wu: the symptom words of Chinese medicine (恶寒发热 WHFR)
 ('恶风', 'WF'),
 ('雪茄', 'XJ'),
 ('茄克', 'JK')
ON CONFLICT (CZ0000) DO UPDATE SET PY0000 = EXCLUDED.PY0000
    WHERE XT_YPPYCZ.PY0000 IS DISTINCT FROM EXCLUDED.PY0000;
