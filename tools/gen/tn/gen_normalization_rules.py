#!/usr/bin/python3
"""Writes src/front/tn/builtin_normalization_rules.txt, the built-in Mandarin normalisation rules, and the
Mandarin voice's own rule texts tools/voices/data/mandarin_normalization_rules.txt and
mandarin_symbol_rules.txt (the built-in texts with plain digit strings left to the number classifier).

The rule text is assembled here from its sections and word lists so that the section and rule counts
stay exact; the output is committed. Sources: this script and src/front/tn/builtin_symbol_rules.txt.
Usage: gen_normalization_rules.py [--check]   (--check compares with the committed file)
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, '..', '..', '..', 'src', 'front', 'tn', 'builtin_normalization_rules.txt')


def fw(s):
    """ASCII letters, digits and signs to their full-width forms."""
    return ''.join(chr(ord(c) + 0xFEE0) if 0x21 <= ord(c) <= 0x7E else c for c in s)


def words(*items):
    return ','.join(items)


HAN = '一-龻㐀-䶵豈-龎'

# ---------------------------------------------------------------------------------------------
# Context word lists
# ---------------------------------------------------------------------------------------------
DIAL_VERBS = words('拨打', '拨', '致电', '呼叫', '请拨', '打', '来电', '回拨', '转接')
PHONE_WORDS = words('电话', '热线', '手机', '传真', '座机', '号码', '短信', '客服', '专线', '总机', '分机',
                    '联系方式', '咨询', '服务台', '值班室')
CODE_WORDS = words('单号', '订单', '运单', '取件码', '提货码', '验证码', '房间', '房号', '门牌', '车牌', '工号',
                   '学号', '账号', '帐号', '卡号', '邮编', '邮政编码', '身份证', '尾号', '密码', '口令', '编码', '代码')
SERIAL_WORDS = words('编号', '序号', '型号', '货号', '批号', '款号', '代号', '批次', '序列号')
EMERGENCY = '１１０|１１９|１２０|１２２|９９９|１１２'
CARRIERS = '１００８６|１００１０|１００００|１００５０|１００６０|１０１０|１００８|１０００１'
BANKS = ('９５５８８|９５５３３|９５５９９|９５５６６|９５５５９|９５５５５|９５５２８|９５５６８|９５５９５|９５５５８|'
         '９５５６１|９５５７７|９５５８０|９５５０１|９５５１１|９５５００|９５５１８|９５５２６')
EXPRESS = '９５３１１|９５３３８|９５５４６|９５５４３|９５５５４|９５３２０|９５３３０|９５１１４'
AIRLINES = '９５５３９|９５５８３|９５５３０|９５５２４|９５０７１|９５５１０'
HOTLINES = ('１２３０６|１２３１５|１２３４５|１２３４８|１２３３３|１２３５８|１２３６５|１２３６９|１２３６６|１２３９５|'
            '１２３２１|１２１１０|１２５８０|１１４|１１７|１２１|１２１１７|１２１２１|１２３１９|１２３２０|'
            '１２３２８|１２３３８|１２３５１|１２３５５|１２３５６|１２３６８|１２３１８|１２３１０')
SPECIAL_NUMBERS = '３６０|１２３０６|９１１|９９|５８'
# Every string the whole-string lists and telephone shapes below would read digit by digit.
LISTED_SHAPES = ('^(' + '|'.join([EMERGENCY, CARRIERS, BANKS, EXPRESS, AIRLINES, HOTLINES, SPECIAL_NUMBERS]) +
                 '|[４８]００[０-９]+|１[３-９][０-９][０-９][０-９][０-９][０-９][０-９][０-９][０-９][０-９])$')
BRAND_NUMBERS = words('７－１１', '３６０', '５８同城', '１２３０６', '９１１', '４Ｓ', '３Ｍ', '９９')
SHOP_WORDS = words('便利店', '超市', '商城', '网店', '专卖店', '旗舰店', '门店', '分店')
TRAIN_WORDS = words('列车', '车次', '火车', '动车', '高铁', '次列车', '班列', '航班', '次车', '城际')
YEAR_WORDS = words('年')
# Words that make a four-digit number from 1000 to 2999 right after them a year (出生于1998, 今年是2024).
YEAR_BEFORE = words('生于', '成立于', '始于', '建于', '创建于', '创立于', '发布于', '出版于', '出现于', '诞生于',
                    '今年是', '去年是', '明年是', '那年是', '年份是', '年份为', '年份')
# Words before a number that make it a date (a word merely ending in 号, as 编号, is no such evidence).
DATE_WORDS = words('日期', '时间', '截至', '截止', '于', '在', '从', '自', '至', '定于', '日')
AMOUNT_WORDS = words('共', '共计', '合计', '总计', '约', '大约', '近', '将近', '超过', '多于', '少于', '不到', '达',
                     '达到', '多达', '仅', '只有', '有', '增加', '减少', '增长', '下降', '上涨', '价值', '售价',
                     '价格', '第', '每', '总共', '累计', '余')
ISSUE_WORDS = words('期', '集', '回', '话', '届', '版')
PLAY_WORDS = words('播放', '重播', '收看', '点播', '回看')
ADDRESS_WORDS = words('路', '街', '巷', '弄', '号楼', '栋', '单元', '室', '小区', '大厦', '邮编')
# Rooms named after their number: the number is read digit by digit, never as a month and a day.
ROOM_WORDS = words('号房', '号房间', '室', '号包厢', '号病房', '房间', '会议室', '教室', '办公室', '实验室',
                   '病房', '寝室', '宿舍')

# Identifier words: a digit string right after one of them is read digit by digit.
IDENTIFIER_WORDS = SERIAL_WORDS.split(',') + ['会员号', '会员编号', '订单号', '房间号', '学号', '工号', '卡号', '证号',
                                              '证件号', '票号', '座位号', '账号', '帐号', '流水号', '工单号', '端口', '端口号', 'ＩＤ',
                                              'ＰＩＤ', '标识', '标识符', '进程号']
STANDARD_NAMES = words('ＲＦＣ', 'ＩＳＯ', 'ＧＢ', 'ＧＢ／Ｔ', 'ＩＥＥＥ', 'ＩＥＣ', 'ＰＯＳＩＸ', 'ＥＣＭＡ', 'ＡＮＳＩ', 'ＪＩＳ', 'ＩＴＵ')
IDENTIFIER_DIGITS = '^[０-９][０-９][０-９]+$'
IDENTIFIER_ENDINGS = words(*(w + tail for w in IDENTIFIER_WORDS for tail in ('', '是', '为')))

# Measure words: what follows a number that is read as a quantity.
MEASURE_PEOPLE = words('个', '位', '名', '人', '口', '户', '家', '员', '对', '双', '批', '群', '伙', '帮')
MEASURE_ANIMALS = words('只', '头', '匹', '条', '尾', '羽', '峰', '窝')
MEASURE_OBJECTS = words('件', '本', '张', '把', '台', '辆', '架', '艘', '部', '支', '枚', '颗', '粒', '块', '片',
                        '根', '棵', '株', '朵', '座', '栋', '间', '所', '扇', '面', '套', '副', '份', '篇', '首',
                        '封', '幅', '项', '款', '种', '类', '样', '道', '门', '场', '次', '趟', '遍', '轮', '局',
                        '盘', '层', '级', '节', '段', '章', '页', '行', '列', '排', '组', '期', '届')
MEASURE_CONTAINERS = words('杯', '瓶', '碗', '盒', '袋', '包', '箱', '桶', '罐', '盆', '壶', '锅', '筐', '车',
                           '船', '勺', '口', '滴', '串', '捆', '堆', '束', '打')
MEASURE_UNITS_CN = words('公里', '千米', '米', '分米', '厘米', '毫米', '微米', '纳米', '里', '丈', '尺', '寸',
                         '英里', '英尺', '英寸', '海里', '公斤', '千克', '克', '毫克', '吨', '斤', '两', '磅',
                         '盎司', '升', '毫升', '立方米', '平方米', '平方公里', '平方', '亩', '公顷',
                         '瓦', '千瓦', '伏', '安', '赫兹', '兆', '字节', '像素', '卡路里', '大卡', '焦耳')
MEASURE_MONEY = words('元', '块', '角', '毛', '分钱', '美元', '欧元', '英镑', '日元', '港币', '港元', '澳元',
                      '卢布', '韩元', '万元', '亿元', '万', '亿', '千', '百')
MEASURE_RATIO = words('倍', '成', '折', '番', '分', '岁', '周岁', '成员')
TIME_UNITS = words('小时', '个小时', '分钟', '秒', '秒钟', '天', '日', '周', '星期', '个月', '季度', '世纪',
                   '年代', '刻钟', '晚', '夜', '宿')
LIANG_TIME = words('小时', '个小时', '分钟', '秒钟', '天', '周', '星期', '个月', '季度', '世纪', '刻钟', '晚',
                   '夜', '年多', '年来', '年前', '年后', '年内', '年间', '年半')
# What quantifies a number right after it, and words that merely begin like a measure word.
QUANTIFIERS = words(MEASURE_PEOPLE, MEASURE_ANIMALS, MEASURE_OBJECTS, MEASURE_CONTAINERS.replace(',打', ''),
                    MEASURE_UNITS_CN, MEASURE_MONEY, MEASURE_RATIO, TIME_UNITS.replace(',年代', '').replace(',日', ''),
                    '度')
NOT_QUANTIFIERS = words('人工', '分机', '成为', '分别', '部门', '首页', '页面', '门户', '门诊', '台湾', '行长', '度假')
ORDINAL_AFTER = words('楼', '层', '号线', '路', '号', '号楼', '床', '排', '座', '栋', '单元', '班', '年级', '区')

# Makers and model series, and what follows them.
AIRCRAFT_MAKERS = words('波音', '空客', '空中客车', '麦道', '图', '伊尔', '安', '运', '歼', '轰', '强', '直',
                        '教', '枭龙', '苏', '米格', '幻影', '阵风', '鹘鹰', '飞豹', '猎鹰', '支线客机', '新舟',
                        '协和', '庞巴迪', '湾流', '塞斯纳', '空警', '翔龙', '彩虹', '翼龙', '鹞')
SHIP_MAKERS = words('辽宁舰', '山东舰', '福建舰', '驱逐舰', '护卫舰', '潜艇', '核潜艇', '航母', '号舰', '型舰',
                    '型驱逐舰', '型护卫舰', '型潜艇', '型航母', '两栖攻击舰', '补给舰', '登陆舰')
CAR_MAKERS = words('奥迪', '宝马', '奔驰', '大众', '丰田', '本田', '日产', '马自达', '福特', '雪佛兰', '别克',
                   '凯迪拉克', '标致', '雪铁龙', '雷克萨斯', '沃尔沃', '保时捷', '捷豹', '路虎', '现代', '起亚',
                   '比亚迪', '吉利', '长城', '长安', '奇瑞', '红旗', '哈弗', '蔚来', '小鹏', '理想', '特斯拉',
                   '斯柯达', '三菱', '斯巴鲁', '英菲尼迪', '讴歌', '林肯', '传祺', '荣威', '名爵', '领克',
                   '法拉利', '兰博基尼', '玛莎拉蒂', '宾利', '劳斯莱斯', '阿斯顿马丁', '五菱', '东风', '解放')
PHONE_MAKERS = words('苹果', '华为', '小米', '荣耀', '三星', '索尼', '诺基亚', '摩托罗拉', '联想', '魅族', '一加',
                     '中兴', '酷派', '努比亚', '真我', '黑莓', '谷歌', '红米', '乐视', '锤子', '坚果', '夏普', '宏碁',
                     '华硕', '戴尔', '惠普', '微软', '佳能', '尼康', '富士', '松下', '奥林巴斯', '大疆', '任天堂')
APPLIANCE_MAKERS = words('海尔', '美的', '格力', '海信', '长虹', '康佳', 'ＴＣＬ', '创维', '志高', '奥克斯', '格兰仕',
                         '九阳', '苏泊尔', '方太', '老板', '西门子', '博世', '飞利浦', '松下', '东芝', '日立',
                         '夏普', '惠而浦', '伊莱克斯', '戴森', '小天鹅', '荣事达', '美菱', '容声', '新飞', '澳柯玛')
SERIES_WORDS = words('系列', '型', '款', '代', '版', '号', '式', '牌', '胶', '型号', '机型', '系', '号机')
VEHICLE_KINDS = words('飞机', '客机', '战机', '战斗机', '歼击机', '轰炸机', '运输机', '预警机', '直升机', '无人机',
                      '教练机', '舰', '战舰', '军舰', '坦克', '装甲车', '卡车', '货车', '客车', '大巴', '轿车',
                      '汽车', '跑车', '越野车', '摩托车', '导弹', '火箭', '卫星', '飞船', '列车', '动车组', '机车',
                      '步枪', '手枪', '火炮', '榴弹炮', '战车')
MILITARY_PREFIX = words('歼', '轰', '运', '直', '强', '教', '东风', '红旗', '鹰击', '长征', '神舟', '天宫', '嫦娥',
                        '北斗', '风云', '实践', '天舟', '墨子', '悟空', '枭龙', '辽宁')
QUANTITY_WORDS = words('共', '总共', '合计', '总计', '约', '大约', '超过', '多于', '以上', '以下', '左右', '上下',
                       '至少', '最多', '近', '将近', '达', '达到', '分别')
CURRENCY_WORDS = words('元', '美元', '欧元', '英镑', '日元', '港元', '港币', '人民币', '块', '万元', '亿元')
COUNT_UNITS = words('万', '亿', '千', '百', '余', '多', '个', '人', '次', '件', '台', '辆', '吨', '公斤', '户',
                    '家', '名', '位', '只', '头', '套', '份', '张', '本', '元')
OPERATORS = words('＋', '－', '×', '÷', '＝', '＞', '＜', '±', '＊', '／', '≈', '≠', '≤', '≥')
MOBILE_WORDS = words('移动', '联通', '电信', '２Ｇ', '３Ｇ', '４Ｇ', '５Ｇ', 'ＧＳＭ', 'ＣＤＭＡ', 'ＬＴＥ', '网络')

# ---------------------------------------------------------------------------------------------
# Named regular expressions
# ---------------------------------------------------------------------------------------------
LETTERS = ''.join(fw(chr(c)) for c in range(ord('A'), ord('Z') + 1)) + \
    ''.join(fw(chr(c)) for c in range(ord('a'), ord('z') + 1))

# The units a measure is written with, one spelling per alternative (case variants in classes).
UNIT_SPELLINGS = [
    '[ｋＫ][ｍＭ]／[ｈＨ]', 'ｍ／ｓ', '[ｒＲ]／[ｍＭ][ｉＩ][ｎＮ]', 'ｒｅｖ／ｍｉｎ', '[ｒＲ][ｐＰ][ｍＭ]', 'ｍｐｈ',
    '[ｋＫ][ｍＭ]', '[ｍＭ]', '[ｄＤ][ｍＭ]', '[ｃＣ][ｍＭ]', '[ｍＭ][ｍＭ]', 'μｍ', 'ｎｍ', 'ｉｎ', 'ｆｔ',
    '[ｋＫ][ｇＧ]', 'ｇ', 'ｍｇ', 'μｇ', '[ｔＴ]', 'ｌｂｓ?',
    '[ｍＭ][ｌＬ]', '[Ｌｌ]', 'ｃｃ', 'ｍ[２²]', 'ｍ[３³]', 'ｋｍ[２²]', 'ｃｍ[２²]',
    'ｈ', '[ｍＭ][ｉＩ][ｎＮ]', 'ｍｓ', 'ｓ',
    'ｋＰａ', 'ＭＰａ', 'ｈＰａ', 'Ｐａ', 'ｍｍＨｇ', 'ｂａｒ', 'ａｔｍ',
    '[ｍＭ][Ａａ][ｈＨ]', '[ｋＫ][ＷＷ][ｈＨ]', '[ｍＭ][Ａａ]', 'Ａ', '[ｋＫ][ｖＶ]', 'ｍＶ', '[Ｖｖ]', '[ｋＫ]Ｗ',
    'ＭＷ', 'Ｗ', 'ｋΩ', 'Ω', 'ＧＨｚ', 'ＭＨｚ', '[ｋＫ]Ｈｚ', 'Ｈｚ', 'μＦ', 'ｐＦ', 'ｄＢ',
    'ＭＢｙｔｅ', '[ＴＧＭＫＰ][Ｂｂ]／ｓ', '[ＭＧｋＫ]ｂｐｓ', 'ｂｐｓ', 'Ｔ[Ｂｂ]', 'Ｇ[Ｂｂ]', 'Ｍ[Ｂｂ]', 'Ｋ[Ｂｂ]', 'ＰＢ',
    '℃', '°Ｃ', '℉', '°Ｆ',
    '[￥＄€￡]', 'ＲＭＢ', '[㎞㎝㎜㎏㎎㎡㏄㏕]', '＃', 'ＩＰ', 'ＰＶ', 'ｋｃａｌ',
]
MEASURE_UNIT = '(' + '|'.join(UNIT_SPELLINGS) + ')'

CN_UNITS = ['公里', '千米', '米', '分米', '厘米', '毫米', '微米', '纳米', '英里', '英尺', '英寸', '海里', '公斤', '千克',
            '克', '毫克', '微克', '吨', '斤', '两', '磅', '盎司', '升', '毫升', '立方米', '立方厘米', '平方米',
            '平方公里', '平方厘米', '亩', '公顷', '小时', '分钟', '秒', '毫秒', '天', '周', '月', '年', '元', '角',
            '分', '美元', '欧元', '英镑', '日元', '港元', '港币', '韩元', '卢布', '澳元', '人民币', '块', '万元', '亿元',
            '摄氏度', '华氏度', '度', '伏', '伏特', '千伏', '安', '安培', '毫安', '毫安时', '瓦', '千瓦', '兆瓦', '千瓦时',
            '欧姆', '赫兹', '千赫', '兆赫', '吉赫', '帕', '千帕', '兆帕', '百帕', '毫米汞柱', '大气压', '字节', '千字节',
            '兆字节', '吉字节', '太字节', '比特', '像素', '焦耳', '千焦', '卡', '大卡', '千卡', '牛', '牛顿', '分贝',
            '转', '个', '只', '台', '辆', '件', '次', '人', '倍', '成', '折', '户', '家', '座', '套', '份', '张', '本',
            ]

DEFINITIONS = [
    ('ALGORISM', '[＋－±]?[ \\t　]?[０-９，．·]*[０-９]'),
    ('ALGORISM_NO_DOT', '[＋－±]?[ \\t　]?[０-９，]*[０-９]'),
    ('ALGORISM_NO_DOT_NO_MINUS', '[０-９]*[０-９]'),
    ('ALGORISM_NO_MINUS', '[０-９，．·]*[０-９]'),
    ('ENG_LETTER', '[' + LETTERS + ']'),
    ('ALGORISM_YEAR4DIG', '[１２][０-９][０-９][０-９]'),
    ('NUM_TELEGRAM', '[０-９，．·]*[０-９]'),
    ('SPACE', ' \\t　'),
    ('SIGN_OPTIONAL_SPACE', '[{SPACE}]*'),
    ('SIGN_RANGE', '{SIGN_OPTIONAL_SPACE}[～－—]+{SIGN_OPTIONAL_SPACE}'),
    ('SIGN_RANGE_WITH_SLASH', '{SIGN_OPTIONAL_SPACE}[／～－—]+{SIGN_OPTIONAL_SPACE}'),
    ('SIGN_RANGE_ONLY_SLASH', '{SIGN_OPTIONAL_SPACE}[／]+{SIGN_OPTIONAL_SPACE}'),
    ('SIGN_FRACTION', '{SIGN_OPTIONAL_SPACE}[／]{SIGN_OPTIONAL_SPACE}'),
    ('SIGN_PROPORTION', '{SIGN_OPTIONAL_SPACE}[∶：]{SIGN_OPTIONAL_SPACE}'),
    ('SIGN_PERCENTAGE', '{SIGN_OPTIONAL_SPACE}[‰％]'),
    ('SIGN_MONEY', '[￥￡€￠＄]{SIGN_OPTIONAL_SPACE}'),
    ('SIGN_MONEY_HKD', '[Ｈｈ][Ｋｋ][Ｄｄ＄]{SIGN_OPTIONAL_SPACE}'),
    ('SIGN_MONEY_RMB', '[Ｒｒ][Ｍｍ][Ｂｂ]{SIGN_OPTIONAL_SPACE}'),
    ('SIGN_DATE_SEP', '[／．－—]'),
    ('SIGN_TIME_SEP', '[∶：]'),
    ('SIGN_TIME_TAG', '[ \\t　ａｍｐｍＡＭＰＭ．]'),
    ('SIGN_DUR_SEP_HOUR', '[∶：ｈ]'),
    ('SIGN_DUR_SEP_MINUTE1', '([∶：’′ˊ＇]|ｍｉｎ)'),
    ('SIGN_DUR_SEP_MINUTE2', 'ｍｉｎ'),
    ('SIGN_DUR_SEP_MINUTE', '[’′ˊ＇]'),
    ('SIGN_DUR_SEP_SECOND', '[″＂．]'),
    ('SIGN_DUR_SEP_DEGREE', '[°]'),
    ('TRAIN_NUMBER', '[^ \\t　／]+'),
    ('MEASURE_UNIT', MEASURE_UNIT),
    ('MEASURE_DEGREE', '{SIGN_OPTIONAL_SPACE}(℃|°Ｃ|℉|°Ｆ|°)'),
    ('SYMBOL_NO_RANGE', '[^～－—]'),
    ('MEASURE_UNIT_CHINESE', '(' + '|'.join(CN_UNITS) + ')'),
]

# ---------------------------------------------------------------------------------------------
# Interpret sections: (type, [rule lines])
# ---------------------------------------------------------------------------------------------
def mw(a, b, w):
    return 'MatchWord(%d,%d,"%s")' % (a, b, w)


def bw(p, w):
    return 'WordBeginWith(%d,"%s")' % (p, w)


def ew(p, w):
    return 'WordEndWith(%d,"%s")' % (p, w)


def rx(a, b, r):
    return 'MatchRegexp(%d,%d,"%s")' % (a, b, r)


def mc(a, b, c):
    return 'MatchChar(%d,%d,"%s")' % (a, b, c)


def wl(p, n):
    return 'WordLen(%d,%d)' % (p, n)


NUMBERTWO = [
    '%s & %s : algorismAlgorism' % (rx(-2, -2, '^[０-９]+$'), ew(-3, '长,宽,高,深,厚,重,时长,长度,时间,直径')),
    '%s : algorismAlgorism' % ew(-1, '。,．,；'),
    '%s & %s : onebyoneOnebyone' % (ew(-1, '，'), rx(-2, -2, '^[０-９]+$')),
    '%s : onebyoneAlgorism' % ew(-1, AIRCRAFT_MAKERS),
    '%s : onebyoneAlgorism' % ew(-1, SHIP_MAKERS),
    '%s : onebyoneAlgorism' % ew(-1, CAR_MAKERS),
    '%s : onebyoneAlgorism' % ew(-1, PHONE_MAKERS),
    '%s : onebyoneAlgorism' % ew(-1, APPLIANCE_MAKERS),
    '%s : onebyoneAlgorism' % ew(-1, MILITARY_PREFIX),
    '%s : algorismAlgorism' % mw(-3, -1, '总和,总数,之和,合计,共计,总计'),
    '%s : algorismAlgorism' % mw(-3, -1, '约,大约,大概,左右,将近,接近'),
    '%s : algorismAlgorism' % mw(-3, -1, '超过,多于,以上,逾,不止,高达,多达'),
    '%s : algorismAlgorism' % mw(-3, -1, '少于,不足,不到,以下,仅,只有'),
    '%s : algorismAlgorism' % mw(-3, -1, '分别,依次,先后,各,共'),
    '%s : onebyoneAlgorism' % bw(1, VEHICLE_KINDS),
    '%s & %s : algorismAlgorismAsEr' % (rx(0, 0, '，２$'), bw(1, '年,月,日,号')),
    '%s : algorismAlgorism' % bw(1, '年,年度,年代,周年'),
    '%s : algorismAlgorismAsEr' % bw(1, '月,月份'),
    '%s : algorismAlgorismAsEr' % bw(1, '日,号'),
    '%s : algorismAlgorism' % bw(1, '点,点钟,时'),
    '%s & !%s : onebyoneOnebyone' % (bw(1, '号'), bw(1, '号码')),
    '%s : onebyoneOnebyone' % bw(1, '号码,电话'),
    '%s : algorismAlgorism' % bw(1, '万,亿,千,百,余,多'),
    '%s : algorismAlgorism' % bw(1, MEASURE_PEOPLE),
    '%s : algorismAlgorism' % bw(1, MEASURE_OBJECTS),
    '%s : algorismAlgorism' % bw(1, CURRENCY_WORDS),
    '%s : algorismAlgorism' % bw(1, '公里,千米,米,公斤,千克,克,吨,升,平方米,亩,公顷'),
    '%s : algorismOnebyone' % bw(1, '次,趟,班,路,号线'),
    'true : onebyoneOnebyone',
]

NUMBER = [
    # Dialled and written numbers: digit by digit.
    '%s : telegram' % mw(-2, -1, DIAL_VERBS),
    '%s : telegram' % mw(-3, -1, PHONE_WORDS),
    # A service number, a telephone-shaped string or a named number that is directly quantified (10000名,
    # 10010吨, 99元) is a count: the lists below apply only where nothing quantifies the string.
    '%s & %s & !%s : algorism' % (rx(0, 0, LISTED_SHAPES), bw(1, QUANTIFIERS), bw(1, NOT_QUANTIFIERS)),
    '%s : telegram' % rx(0, 0, '^(' + EMERGENCY + ')$'),
    '%s : telegram' % rx(0, 0, '^(' + CARRIERS + ')$'),
    '%s : telegram' % rx(0, 0, '^(' + BANKS + ')$'),
    '%s : telegram' % rx(0, 0, '^(' + EXPRESS + ')$'),
    '%s : telegram' % rx(0, 0, '^(' + AIRLINES + ')$'),
    '%s : telegram' % rx(0, 0, '^(' + HOTLINES + ')$'),
    '%s : telegram' % rx(0, 0, '^４００[０-９]+$'),
    '%s : telegram' % rx(0, 0, '^８００[０-９]+$'),
    '%s : telegram' % rx(0, 0, '^１[３-９][０-９][０-９][０-９][０-９][０-９][０-９][０-９][０-９][０-９]$'),
    '%s & %s : telegram' % (rx(0, 0, '^０[０-９]+$'), wl(0, 3)),
    '%s & %s : telegram' % (rx(0, 0, '^０[０-９]+$'), wl(0, 4)),
    '%s & %s : telegram' % (rx(0, 0, '^０[０-９]+$'), bw(1, '－,—')),
    '%s : telegram' % mw(-3, -1, CODE_WORDS),
    # A digit string of three digits or more named by an identifier word right before it (编号1001,
    # 会员号是20231001): its digits, never a date or an amount.
    '%s & %s : telegram' % (ew(-1, IDENTIFIER_ENDINGS), rx(0, 0, IDENTIFIER_DIGITS)),
    '%s & %s & %s : telegram' % (ew(-1, '：,∶'), ew(-2, IDENTIFIER_ENDINGS), rx(0, 0, IDENTIFIER_DIGITS)),
    '%s & %s & %s : telegram' % (mc(-1, -1, ' 　'), ew(-2, IDENTIFIER_ENDINGS), rx(0, 0, IDENTIFIER_DIGITS)),
    # The number of a standard (ISO 8601, RFC 7693, IEEE 802): its digits.
    '%s & %s : telegramAsYi' % (ew(-1, STANDARD_NAMES), rx(0, 0, IDENTIFIER_DIGITS)),
    '%s & %s & %s : telegramAsYi' % (mc(-1, -1, ' 　'), ew(-2, STANDARD_NAMES), rx(0, 0, IDENTIFIER_DIGITS)),
    '%s : telegram' % bw(1, SHOP_WORDS),
    '%s : telegram' % mw(-2, -1, '快递,包裹,驿站,柜,货架,储物柜'),
    '%s & %s : telegram' % (ew(-1, '第'), bw(1, '号窗口,号柜,号口')),
    # Special numbers and names with numbers.
    '%s : specialnumber' % rx(0, 0, '^(' + SPECIAL_NUMBERS + ')$'),
    '%s : readOne' % (wl(0, 1) + ' & ' + bw(1, '号线,路,号楼,栋')),
    # Issues and playback: read digit by digit when long.
    '%s : digitrun' % (ew(-1, '第') + ' & ' + bw(1, ISSUE_WORDS)),
    '%s : digitrun' % mw(-3, -1, PLAY_WORDS),
    # 2 read as 两 before measure words and time units.
    '%s & %s : liang' % (rx(0, 0, '^２$'), bw(1, '小时')),
    '%s & %s : algorismAsEr' % (rx(0, 0, '^２$'), bw(1, '年级,月,月份,日,号,楼,层,号线,路,班,排,床')),
    '%s & %s : algorismAsEr' % (rx(0, 0, '^２$'), ew(-1, '第,初,星期,周,礼拜')),
    '%s & %s : liang' % (rx(0, 0, '^２$'), bw(1, LIANG_TIME)),
    '%s & %s : liang' % (rx(0, 0, '^２$'), bw(1, MEASURE_PEOPLE)),
    '%s & %s : liang' % (rx(0, 0, '^２$'), bw(1, MEASURE_ANIMALS)),
    '%s & %s : liang' % (rx(0, 0, '^２$'), bw(1, MEASURE_OBJECTS)),
    '%s & %s : liang' % (rx(0, 0, '^２$'), bw(1, MEASURE_CONTAINERS)),
    '%s & %s : liang' % (rx(0, 0, '^２$'), bw(1, '公里,千米,米,公斤,千克,克,吨,升,毫升,亩,万,亿,千,百,倍,成')),
    '%s & %s : liang' % (rx(0, 0, '^２$'), bw(1, '元,块,角,毛,美元,欧元,英镑,日元,港元')),
    '%s & %s : liang' % (rx(0, 0, '^２$'), bw(1, '岁,周岁,次,趟,遍,回,下,声,步,口,眼,拳,脚')),
    # Years.
    '%s & %s : year' % (rx(0, 0, '^[０-９][０-９][０-９][０-９]$'), bw(1, '年')),
    '%s & %s : year' % (rx(0, 0, '^[０-９][０-９]$'), bw(1, '年代')),
    '%s & %s : yeartwo' % (rx(0, 0, '^[０-９][０-９]$'), bw(1, '届,级')),
    '%s & %s : year' % (rx(0, 0, '^[１２][０-９][０-９][０-９]$'), bw(1, '～,－,—,至,到')),
    '%s & %s : year' % (rx(0, 0, '^[１２][０-９][０-９][０-９]$'), ew(-1, '～,－,—,至,到')),
    '%s & %s : algorism' % (rx(0, 0, '^[０-９]+$'), bw(1, '年多,多年,年来,年间,年前,年后,年内,年半')),
    '%s & %s : year' % (rx(0, 0, '^[０-９][０-９]?[０-９]?$'), bw(1, '年')),
    '%s & %s : year' % (rx(0, 0, '^[１２][０-９][０-９][０-９]$'), ew(-1, YEAR_BEFORE)),
    # Months, days, hours and house numbers: 2 as 二.
    '%s : algorismAsEr' % bw(1, '月,月份,日,号,时,点,点钟,时许,分,秒'),
    '%s : algorismAsEr' % bw(1, '楼,层,号楼,号院,单元,室,号线,路公交,路车,车厢'),
    '%s : algorismAsEr' % bw(1, '年级,班,排,床,中队,小队,团,师,旅,营,连'),
    # Dates written with date words.
    '%s & %s & !%s : md' % (mw(-3, -1, DATE_WORDS), rx(0, 0, '^(１[０-２]|０?[１-９])[０-３][０-９]$'),
                            bw(1, ROOM_WORDS)),
    '%s & %s : ymd' % (mw(-3, -1, DATE_WORDS), rx(0, 0, '^[１２][０-９][０-９][０-９][０１][０-９][０-３][０-９]$')),
    '%s & %s : my' % (mw(-3, -1, DATE_WORDS), rx(0, 0, '^(１[０-２]|０[１-９])[１２][０-９][０-９][０-９]$')),
    '%s & %s : dm' % (mw(-3, -1, '日期,于,截至'), rx(0, 0, '^[０-３][０-９](１[０-２]|０[１-９])$')),
    # Temperatures.
    '%s : measurede' % bw(1, '摄氏度,华氏度,度,℃,℉,°'),
    '%s : measurede' % mw(-3, -1, '气温,温度,体温,水温,室温,高温,低温,最高,最低'),
    # Quantities: with place units.
    '%s : algorism' % bw(1, MEASURE_PEOPLE),
    '%s : algorism' % bw(1, MEASURE_ANIMALS),
    '%s : algorism' % bw(1, MEASURE_OBJECTS),
    '%s : algorism' % bw(1, MEASURE_CONTAINERS),
    '%s : algorism' % bw(1, MEASURE_UNITS_CN),
    '%s : algorism' % bw(1, MEASURE_MONEY),
    '%s : algorism' % bw(1, MEASURE_RATIO),
    '%s : algorism' % bw(1, TIME_UNITS),
    '%s : algorism' % bw(1, '多,余,来,几,左右,上下,以上,以下,以内,出头'),
    '%s : algorism' % bw(1, '％,‰,成,折'),
    '%s : algorism' % mw(-2, -1, AMOUNT_WORDS),
    '%s : algorism' % ew(-1, '第,前,后,头,近,约,达,共,每,逾,仅,超,破,排名,排行,名列'),
    '%s : algorism' % ew(-1, '人民币,美元,欧元,价,价格,票价,售价,工资,收入,成本,预算,市值,总额,金额'),
    '%s : algorism' % ew(-1, '人口,面积,长度,高度,深度,速度,时速,温度,重量,体重,身高,年龄,海拔,距离,里程'),
    '%s : algorism' % ew(-1, '增长,下降,上升,提高,降低,增加,减少,扩大,缩小,跌,涨'),
    '%s & %s : year' % (rx(0, 0, '^[１２][０-９][０-９][０-９][～－—][１２][０-９][０-９][０-９]$'), bw(1, '年')),
    '%s & %s : model' % (ew(-1, MILITARY_PREFIX), rx(0, 0, '^[－—]')),
    # Ranges and signs.
    '%s : expression' % bw(1, OPERATORS),
    '%s : expression' % ew(-1, OPERATORS),
    '%s : algorism' % bw(1, '～,－,—,至,到'),
    '%s : algorism' % ew(-1, '～,至,到'),
    '%s : expression' % rx(0, 0, '^[＋±]'),
    '%s : algorism' % rx(0, 0, '^－[０-９]'),
    '%s : algorism' % rx(0, 0, '[０-９][～－—][０-９]'),
    '%s : algorism' % rx(0, 0, '[．·]'),
    '%s : algorism' % rx(0, 0, '^[０-９][０-９]?[０-９]?(，[０-９][０-９][０-９])+$'),
    # Scores and times.
    '%s : proportion' % bw(1, '比,∶,：'),
    '%s & %s : timespecial' % (ew(-1, '：,∶'), rx(-2, -2, '^[０-９][０-９]?$')),
    # Trains and flights.
    '%s : train' % mw(-3, 3, TRAIN_WORDS),
    '%s : train' % bw(1, '次列车,次动车,次高铁,次航班,次车'),
    # Codes: numbers after code words are read one by one, letters as letters.
    '%s : readOne' % (wl(0, 1) + ' & ' + ew(-1, SERIAL_WORDS)),
    '%s : model' % ew(-1, SERIAL_WORDS),
    '%s : navmodel' % mw(-3, -1, '出口,入口,高速,国道,省道,县道,匝道,收费站,服务区'),
    '%s : model' % ew(-1, CAR_MAKERS),
    '%s : model' % ew(-1, PHONE_MAKERS),
    '%s : model' % ew(-1, APPLIANCE_MAKERS),
    '%s : model' % ew(-1, AIRCRAFT_MAKERS),
    '%s : model' % bw(1, SERIES_WORDS),
    '%s & %s : year' % (rx(0, 0, '^[１２][０-９][０-９][０-９]$'), bw(1, '届,级,年度,财年,赛季')),
    '%s : year' % ew(-1, '公元,公元前,西元,民国'),
    '%s : year' % bw(1, '年度,财年,赛季'),
    '%s : telegram' % ew(-1, 'ＱＱ,ＱＱ号,微信号,群号'),
    '%s : telegram' % bw(1, ROOM_WORDS),
    '%s : telegram' % ew(-1, 'ＮＯ．,Ｎｏ．,ｎｏ．,№'),
    # Addresses.
    '%s & %s : telegram' % (mw(-3, -1, '邮编,邮政编码,邮码'), wl(0, 6)),
    '%s & %s : telegram' % (mw(-5, -1, ADDRESS_WORDS), wl(0, 6)),
    '%s : algorismAsEr' % (ew(-1, '路,街,道,巷,弄,里,村') + ' & ' + bw(1, '号')),
    # Single digits and short numbers read as numbers, long ones one by one.
    '%s : telegramAsYi' % rx(0, 0, '^０[０-９]+$'),
    '%s : algorism' % rx(0, 0, '^[１-９]$'),
    '%s : algorism' % rx(0, 0, '^[１-９]０+$'),
    '%s & %s : algorism' % (mw(-1, -1, '，,、,和,与,及,或'), rx(-2, -2, '^[０-９]+$')),
    '%s : algorism' % (ew(-1, '，,、,和,与,及,或') + ' & ' + bw(1, MEASURE_PEOPLE)),
    '%s : algorism' % (bw(1, '，,、') + ' & ' + bw(2, '０,１,２,３,４,５,６,７,８,９')),
]
# What the number's shape alone suggests, where no word around it decides.
NUMBER_BY_SHAPE = [
    '%s : telegram' % rx(0, 0, '^[０-９][０-９][０-９][０-９][０-９][０-９][０-９]+$'),
    '%s : algorism' % (wl(0, 2) + ' & ' + rx(0, 0, '^[１-９]')),
    '%s : algorism' % (wl(0, 3) + ' & ' + rx(0, 0, '^[１-９]')),
    'true : train',
]
# The Mandarin voice types a plain digit string "numberX" and leaves the reading of one that no word
# decides to its number classifier; of the shapes, a leading zero, a single digit, a round number and
# seven digits or more still decide (the corpus the classifier learns from holds no telephone numbers).
NUMBER_X = NUMBER + NUMBER_BY_SHAPE[:1] + ['true : none']
NUMBER += NUMBER_BY_SHAPE

TIME = [
    'MatchRegexp(0,0,"^([０-９])+：([０-９])+([　])*$") & WordBeginWith(1,"＋,－,±,＝,＞,＜,）") : expression',
    'MatchRegexp(0,0,"^([０-９])+：([０-９])+([　])*$") & WordEndWith(-1,"＋,－,±,＝,＞,＜,（") : expression',
    'WordEndWith(0,"ａｍ,ａ．ｍ．,ＡＭ,Ａ．Ｍ．") : time',
    'WordEndWith(0,"ｐｍ,ｐ．ｍ．,ＰＭ,Ｐ．Ｍ．") : time',
    'MatchWord(-5,-1,"时间,上午,中午,下午,晚上") : time',
    'MatchWord(-5,5,"成绩,记录,纪录,持续") : duration',
    'MatchWord(-5,-1,"时刻,日") : time',
    'MatchWord(1,5,"抵达,到,到达") | MatchWord(-5,5,"车") : time',
    'MatchChar(0,16,"’′ˊ＇″＂") : time',
    'MatchWord(-1,1,"打成") | MatchWord(-5,5,"比例,比重,黄金分割,比分,比赛,结果,比,队,胜,败,屏,分辨率") : proportion',
    'true : time',
]

DATE_NEAR = '年,月,日,号,时,点,分,秒,日期,时间'
DATEYMA = [
    '%s : expression' % bw(1, OPERATORS),
    '%s : ym' % mw(-3, 3, DATE_NEAR),
    '%s : ym' % bw(1, '前,以前,之前,以来,至今,起,后,以后'),
    '%s & %s : ym' % (ew(-1, '到,至,～'), rx(-2, -2, '^[０-９]+[／．－][０-９]+$')),
    'true : fraction',
]
DATEYMB = DATEYMA[:4] + [
    '%s : telegram' % mw(-5, 5, '药,片,粒,胶囊,针剂,批准文号,国药准字'),
    'true : expression',
]
DATEYMC = DATEYMA[:4] + [
    '%s : algorism' % ew(-1, '不到,不足,少于,小于,低于'),
    'true : algorism',
]

FRACTION = [
    '%s : train' % mw(-10, 10, TRAIN_WORDS),
    '%s : train' % mw(-3, 3, '硬座,硬卧,软卧,软座,一等座,二等座,商务座,座位'),
    '%s : navmodel' % mw(-3, 3, '移动,联通,电信,网络,ＧＳＭ,ＣＤＭＡ'),
    '%s : navmodel' % ew(-1, '出口,入口,匝道'),
    '%s : expression' % bw(1, OPERATORS),
    '%s : expression' % ew(-1, OPERATORS),
    '%s : expression' % bw(2, OPERATORS),
    '%s : expression' % ew(-2, OPERATORS),
    '%s : algorismAlgorism' % bw(1, '帕,千帕,兆帕,毫米汞柱,巴,大气压'),
    '%s : year' % bw(1, '年,年度,赛季'),
    '%s & %s : md' % (mw(-3, -1, '日期,今天,明天,昨天,于,在,截至,截止,从,自'),
                      rx(0, 0, '^(１[０-２]|０?[１-９])／([１２][０-９]|３[０１]|０?[１-９])$')),
    '%s & %s : dm' % (mw(-3, -1, '英国,欧洲,法国,德国'), rx(0, 0, '^([１２][０-９]|３[０１]|０?[１-９])／(１[０-２]|０?[１-９])$')),
    '%s & %s : my' % (mw(-3, -1, '日期,有效期,保质期'), rx(0, 0, '^(１[０-２]|０?[１-９])／[０-９][０-９]$')),
    '%s & %s : ymd' % (mw(-3, -1, '日期,于,在'), rx(0, 0, '^[０-９][０-９][０-９][０-９]／')),
    'true : fraction',
]

MEASURE = [
    '%s : model' % ew(-1, CAR_MAKERS + ',' + PHONE_MAKERS),
    '%s : model' % ew(-1, APPLIANCE_MAKERS + ',' + AIRCRAFT_MAKERS),
    '%s : model' % bw(1, '胶,系列,型,款,牌,代'),
    '%s : algorismAlgorism' % (rx(0, 0, 'ＭＨｚ$') + ' & ' + bw(1, '、,，,和,或')),
    'WordEndWith(0,"Ｍ") & MatchRegexp(0,0,"^([０-９]+)[Ｍ]$") & MatchWord(-10,10,"宽带,网速") : measurezhao',
    '%s & %s : measurezhao' % (ew(0, 'Ｍ'), rx(-1, -1, '[零一二三四五六七八九十百千万两]$')),
    '%s & %s : readout' % (bw(-1, 'ＧＴ'), ew(0, 'Ｔ')),
    '%s : readout' % mw(-3, -1, '编号,型号,代号'),
    'true : measure',
]

SYMBOL = [
    '%s & %s & %s : chuyi' % (mc(0, 0, '／'), rx(-1, -1, '[０-９）)]$'), rx(1, 1, '^[０-９（(]')),
    '%s & %s & %s : cheng' % (mc(0, 0, '＊×'), rx(-1, -1, '[０-９）)]$'), rx(1, 1, '^[０-９（(]')),
    '%s & %s : chuyi' % (mc(0, 0, '／'), mw(-10, 10, TRAIN_WORDS)),
    '%s & %s : chuyi' % (mc(0, 0, '／'), ew(-1, '小时,分钟,秒,天,公里,千米,米,厘米,公斤,克,人,次,元')),
    '%s & %s : chuyi' % (mc(0, 0, '／'), bw(1, '小时,分钟,秒,天,公里,千米,米,厘米,公斤,克,人,次,月,年')),
    'MatchChar(0,0,"－") & MatchRegexp(-1,-1,"[一-龻㐀-䶵豈-龎]$") & MatchRegexp(1,1,"^[一-龻㐀-䶵豈-龎]"): ignore',
    '%s & %s & %s : ignore' % (mc(0, 0, '—…·•'), rx(-1, -1, '[' + HAN + ']$'), rx(1, 1, '^[' + HAN + ']')),
    '%s & %s : chuyi' % (mc(0, 0, '／'), bw(1, '２Ｇ,３Ｇ,４Ｇ,５Ｇ')),
    '%s : keepone' % 'WordLenGreaterThan(0,2)',
    '%s : ignore' % mc(0, 0, '＿'),
    '%s : ignore' % mc(0, 0, '。；！？…'),
    '%s & %s : jia' % (mc(0, 0, '＋'), rx(-1, -1, '[' + HAN + ']$')),
    '%s & %s : jia' % (mc(0, 0, '＋'), rx(-1, -1, '[０-９）)]$')),
    '%s : readout' % (mc(0, 0, '～') + ' & ' + rx(1, 1, '^[０-９]')),
    '%s : ignore' % mc(0, 0, '～'),
    '%s : measure' % (mc(0, 0, '℃℉°') + ' & ' + rx(-1, -1, '[０-９]$')),
    '%s : measure' % (mc(0, 0, '㎞㎝㎜㎏㎎㎡㏄') + ' & ' + rx(-1, -1, '[０-９]$')),
    '%s : str' % mc(0, 0, '《》“”‘’（）［］【】'),
    '%s : ignore' % mc(0, 0, '｜＼＾｀＂＇'),
    '%s : readout' % (mc(0, 0, '＝＞＜≈≠≤≥±÷') + ' & ' + rx(1, 1, '^[０-９（(－]')),
    '%s : ignore' % mc(0, 0, '＝＞＜'),
    '%s : readout' % (mc(0, 0, '＆＠＃％‰') + ' & ' + rx(-1, 1, '[０-９Ａ-Ｚａ-ｚ]')),
    '%s : ignore' % mc(0, 0, '＆＠＃'),
    '%s : str' % mc(0, 0, '、，：∶'),
    'true : readout',
]

PUNCORIGINAL = [
    'WordEndWith(-1,"‘") & WordBeginWith(1,"’") : readout',
    'WordEndWith(-1,"“") & WordBeginWith(1,"”") : readout',
    'MatchChar(0,0,"＇′ˊ″‘’“”＂）") : w',
    'MatchChar(0,0,"《》｛｝（［］【】〖〗、　") : m',
    'true : str',
]

MEASURETWO = [
    '%s : measure' % rx(-1, -1, '([零一二三四五六七八九十百千万亿两几]|多|余|每)$'),
    'true : readout',
]

SAYAS = [('sayasnumber', 'algorism'), ('sayasdigits', 'telegramAsYi'), ('sayastelephone', 'telegram'),
         ('sayasfraction', 'fraction'), ('sayasscore', 'proportion'), ('sayasduration', 'duration'),
         ('sayasmeasure', 'measure'), ('sayascurrency', 'money'), ('sayasdate', 'ymd'), ('sayasdateymd', 'ymd'),
         ('sayasdatemd', 'md'), ('sayasdateym', 'ym'), ('sayastime', 'time'), ('sayasnet', 'url'),
         ('sayasneturl', 'url'), ('sayasnetemail', 'email')]

INTERPRETS = [
    ('numbertwo', NUMBERTWO), ('punctuation', ['true : ignore']), ('number', NUMBER), ('time', TIME),
    ('dateyma', DATEYMA), ('dateymb', DATEYMB), ('dateymc', DATEYMC), ('fraction', FRACTION),
    ('measure', MEASURE), ('symbol', SYMBOL), ('puncoriginal', PUNCORIGINAL), ('alnum', ['true : readout']),
    ('measuretwo', MEASURETWO),
] + [(t, ['true : ' + f]) for t, f in SAYAS]

# ---------------------------------------------------------------------------------------------
# Format sections: (name, pattern, [rule lines]), in text order
# ---------------------------------------------------------------------------------------------
A = '{ALGORISM}'
TWO_PARTS = '({ALGORISM_NO_DOT})，({ALGORISM_NO_DOT_NO_MINUS})'

FORMATS = [
    ('digitrun', '([０-９]+)', ['WordLenLessThan(0,2) : {1,readAlgorism,0}', 'true : {1,readOneByOne,8}']),
    ('digitrun', '.*', ['true : {0,readOneByOne,0}']),
    ('linespecial', '{SIGN_RANGE}({ALGORISM})', ['true : 到{1,readAlgorism,2}']),
    ('chuyi', '{SIGN_FRACTION}', [
        '%s : 、' % mw(-10, 10, TRAIN_WORDS),
        '%s : 、' % mw(-3, 3, MOBILE_WORDS),
        '%s : 斜杠' % ew(-1, SERIAL_WORDS),
        'true : 除以']),
    ('onebyoneOnebyone', TWO_PARTS, ['true : {1,readOneByOne,0}，{2,readOneByOne,0}']),
    ('onebyoneAlgorism', TWO_PARTS, ['true : {1,readOneByOne,0}，{2,readAlgorism,0}']),
    ('onebyoneAlgorismAsEr', '({ALGORISM_NO_DOT})，(２)', ['true : {1,readOneByOne,0}，二']),
    ('onebyoneAlgorismAsEr', TWO_PARTS, ['true : {1,readOneByOne,0}，{2,readAlgorism,0}']),
    ('algorismAlgorism', '({ALGORISM_NO_DOT})，(２)', [
        '%s : {1,readAlgorism,1}，两' % bw(1, MEASURE_PEOPLE + ',' + MEASURE_OBJECTS),
        'true : {1,readAlgorism,1}，二']),
    ('algorismAlgorism', TWO_PARTS, [
        '%s : {1,readAlgorism,1}，{2,readAlgorism,1}' % bw(1, COUNT_UNITS),
        'true : {1,readAlgorism,0}，{2,readAlgorism,0}']),
    ('algorismAlgorism', '({ALGORISM})，({ALGORISM})', ['true : {1,readAlgorism,0}，{2,readAlgorism,0}']),
]

NAV = [
    ('(' + '{ENG_LETTER}' + ')－([０-９]+)', ['true : {1,readOneByOne,0}杠{2,readAlgorism,0}']),
    ('([０-９]+)－(' + '{ENG_LETTER}' + ')', ['true : {1,readAlgorism,0}杠{2,readOneByOne,0}']),
    ('({ENG_LETTER}+)([０-９]+)－([０-９]+)', ['true : {1,readOneByOne,0}{2,readAlgorism,0}杠{3,readAlgorism,0}']),
    ('([０-９]+)－([０-９]+)', ['%s : {1,readOneByOne,1}杠{2,readOneByOne,1}' % mw(-3, -1, '出口,入口'),
                              'true : {1,readAlgorism,0}杠{2,readAlgorism,0}']),
    ('({ENG_LETTER}+)－({ENG_LETTER}+)', ['true : {1,readOneByOne,0}杠{2,readOneByOne,0}']),
    ('({ENG_LETTER}+)([０-９]+)／({ENG_LETTER}+)([０-９]+)',
     ['true : {1,readOneByOne,0}{2,readAlgorism,0}斜杠{3,readOneByOne,0}{4,readAlgorism,0}']),
    ('([０-９]+)／([０-９]+)', ['true : {1,readAlgorism,0}斜杠{2,readAlgorism,0}']),
    ('({ENG_LETTER}+)／({ENG_LETTER}+)', ['true : {1,readOneByOne,0}斜杠{2,readOneByOne,0}']),
    ('({ENG_LETTER}+)([０-９]+)', ['WordLenLessThan(0,3) : {1,readOneByOne,0}{2,readAlgorism,0}',
                                  'true : {1,readOneByOne,0}{2,readOneByOne,1}']),
    ('([０-９]+)({ENG_LETTER}+)', ['true : {1,readAlgorism,0}{2,readOneByOne,0}']),
    ('([０-９]+)', ['WordLenLessThan(0,3) : {1,readAlgorism,0}', 'true : {1,readOneByOne,1}']),
    ('({ENG_LETTER}+)', ['true : {1,readOneByOne,0}']),
    ('([０-９]+)[．·]([０-９]+)', ['true : {1,readAlgorism,0}点{2,readOneByOne,0}']),
    ('.*', ['true : {0,readOneByOne,0}']),
]
FORMATS += [('navmodel', p, r) for p, r in NAV]

FORMATS += [
    ('algorismOnebyone', TWO_PARTS, ['true : {1,readAlgorism,0}，{2,readOneByOne,0}']),
    ('algorismAlgorismAsEr', '({ALGORISM_NO_DOT})，(２)', ['true : {1,readAlgorism,0}，二']),
    ('algorismAlgorismAsEr', TWO_PARTS, ['true : {1,readAlgorism,0}，{2,readAlgorism,0}']),
    ('ignore', '.*', []),
    ('keepone', '(.).*', ['true : {1,readOne,0}']),
    ('readout', '[－—～]', ['true : 到']),
    ('readout', '[＊×]', ['MatchRegexp(1,1,"[０-９]") : 乘 / {0,readOneByOne,0}']),
    ('readout', '[π]', ['true : 派']),
    ('readout', '.*', ['true : {0,readOneByOne,0}']),
    ('jia', '[＋]', ['true : 加']),
    ('cheng', '[＊×Ｘｘ]', ['true : 乘以']),
    # Arithmetic.
    ('expression', '({ALGORISM})[－—]({ALGORISM_NO_MINUS})', ['true : {1,readAlgorism,0}减{2,readAlgorism,0}']),
    ('expression', '({ALGORISM}){SIGN_PROPORTION}({ALGORISM})', ['true : {1,readAlgorism,0}比{2,readAlgorism,0}']),
    ('expression', '({ALGORISM}){SIGN_FRACTION}({ALGORISM})', ['true : {1,readAlgorism,0}除以{2,readAlgorism,0}']),
    ('expression', '±({ALGORISM_NO_MINUS})', ['true : 加减{1,readAlgorism,0}']),
    ('expression', '＋({ALGORISM_NO_MINUS})', ['MatchRegexp(-1,-1,"[０-９）)]$") : 加{1,readAlgorism,0}',
                                             'true : 正{1,readAlgorism,0}']),
    ('expression', '－({ALGORISM_NO_MINUS})', ['MatchRegexp(-1,-1,"[０-９）)]$") : 减{1,readAlgorism,0}',
                                             'true : 负{1,readAlgorism,0}']),
    ('expression', '[－—]', ['true : 减']),
    ('expression', '([＝＞＜])?({ALGORISM})', [
        'WordBeginWith(0,"＝") : 等于{2,readAlgorism,0}', 'WordBeginWith(0,"＞") : 大于{2,readAlgorism,0}',
        'WordBeginWith(0,"＜") : 小于{2,readAlgorism,0}', 'true : {0,readAlgorism,0}']),
    ('specialnumber', '(３６０|１２３０６|９１１|９９|５８)', ['true : {0,readOneByOne,0}']),
    ('specialnumber', '.*', ['true : {0,readOneByOne,1}']),
    ('timespecial', '([０-９]+)', ['WordLen(0,2) : {0,readOneByOne,0}', 'true : {0,readAlgorism,0}']),
    ('timespecial', '.*', ['true : {0,readOneByOne,0}']),
]

MODEL = [
    ('({ALGORISM_NO_MINUS})([ｖＶ])', ['true : {1,readAlgorism,0}伏']),
    ('({ALGORISM_NO_MINUS})([ｇＧ])', ['%s : {1,readAlgorism,0}Ｇ' % mw(-3, 3, '手机,网络,流量,内存,存储,套餐,移动,联通,电信'),
                                      'true : {1,readAlgorism,0}克']),
    ('({ALGORISM_NO_MINUS})([ｋＫ][ｍＭ])', ['true : {1,readAlgorism,0}公里']),
    ('({ALGORISM_NO_MINUS})([ｍＭ])', ['%s : {1,readAlgorism,0}兆' % mw(-5, 5, '宽带,网速,带宽,流量'),
                                      'true : {1,readAlgorism,0}米']),
    ('[ＰＰｐ][ＭＭｍ]([０-９．]+)', ['true : ＰＭ{1,readAlgorism,0}']),
    ('({ENG_LETTER}+)[．·]({ENG_LETTER}+)', ['true : {1,readOneByOne,0}点{2,readOneByOne,0}']),
    ('({ENG_LETTER}+)，({ENG_LETTER}+)', ['true : {1,readOneByOne,0}，{2,readOneByOne,0}']),
    ('({ENG_LETTER}+)[－—]([０-９]+)', ['%s : {1,readOneByOne,0}{2,readAlgorism,0}' % bw(1, VEHICLE_KINDS),
                                      'true : {1,readOneByOne,0}杠{2,readOneByOne,0}']),
    ('([０-９]+)[－—]({ENG_LETTER}+)', ['true : {1,readAlgorism,0}{2,readOneByOne,0}']),
    ('(１[３-９][０-９])[－—　 ]?([０-９][０-９][０-９][０-９])[－—　 ]?([０-９][０-９][０-９][０-９])',
     ['true : {1,readOneByOne,1}{2,readOneByOne,1}{3,readOneByOne,1}']),
    ('([０-９Ａ-Ｚａ-ｚ]+)(／[０-９Ａ-Ｚａ-ｚ]+)+', ['true : {0,readOneByOne,100}']),
    ('({ALGORISM_NO_MINUS})({MEASURE_UNIT})', [
        '%s & %s : {1,readAlgorism,0}{2,readOneByOne,0}' % (ew(0, 'ｓ,Ｓ'), ew(-1, PHONE_MAKERS + ',ｉＰｈｏｎｅ')),
        'true : {1,readAlgorism,2}{2,measure,0}']),
    ('([０-９]+)({ENG_LETTER}+)', ['%s : {1,readAlgorism,0}{2,readOneByOne,0}' % ew(-1, SERIAL_WORDS),
                                  'WordLenLessThan(1,3) : {1,readAlgorism,0}{2,readOneByOne,0}',
                                  'true : {1,readOneByOne,0}{2,readOneByOne,0}']),
    ('({ENG_LETTER})([０-９])', ['true : {1,readOneByOne,0}{2,readAlgorism,0}']),
    ('({ENG_LETTER}+)([０-９][０-９]?)', ['%s : {1,readOneByOne,0}{2,readAlgorism,0}' % bw(1, VEHICLE_KINDS + ',' + SERIES_WORDS),
                                         'true : {1,readOneByOne,0}{2,readAlgorism,0}']),
    ('({ENG_LETTER}+)([０-９]+)', ['true : {1,readOneByOne,0}{2,readOneByOne,1}']),
    ('({ENG_LETTER}+)([０-９]+)({ENG_LETTER}+)', ['true : {1,readOneByOne,0}{2,readOneByOne,0}{3,readOneByOne,0}']),
    ('({ENG_LETTER}+)', ['true : {1,readOneByOne,0}']),
    ('([０-９]+)', ['%s : {1,readOneByOne,0}' % ew(-1, AIRCRAFT_MAKERS),
                   'WordLenLessThan(0,3) : {1,readAlgorism,0}', 'true : {1,readOneByOne,1}']),
    ('[－—]([０-９]+)', ['%s : {1,readAlgorism,0}' % ew(-1, MILITARY_PREFIX), 'true : 杠{1,readOneByOne,0}']),
    ('.*', ['true : {0,readOneByOne,0}']),
]
FORMATS += [('model', p, r) for p, r in MODEL]

FORMATS += [
    ('telegram', '({NUM_TELEGRAM})', ['true : {1,readOneByOne,1}']),
    ('telegram', '({NUM_TELEGRAM})[－—]([０-９－—]+)', ['true : {1,readOneByOne,1}、{2,telegram,0}']),
    ('telegram', '.*', ['true : {0,readOneByOne,1}']),
    ('telegramAsYi', '({NUM_TELEGRAM})', ['true : {1,readOneByOne,0}']),
    ('telegramAsYi', '.*', ['true : {0,readOneByOne,0}']),
    ('year', '{ALGORISM_NO_DOT}', ['WordLen(0,2) : {0,readAlgorism,0}', 'true : {0,readOneByOne,0}']),
    ('year', '[（(]({ALGORISM_NO_DOT}){SIGN_RANGE}({ALGORISM_NO_DOT})[）)]', ['true : {1,year,0}到{2,year,0}']),
    ('year', '({ALGORISM_NO_DOT}){SIGN_RANGE}({ALGORISM_NO_DOT})', ['true : {1,year,0}到{2,year,0}']),
    ('year', '.*', ['true : {0,readOneByOne,0}']),
    ('yeartwo', '([０-９]+)', ['true : {1,readOneByOne,0}年']),
    ('email', '.*', ['true : {0,readOneByOne,0}']),
    ('url', '.*', ['true : {0,readOneByOne,0}']),
    ('punctuation', '.*', ['true : {0,readOneByOne,0}']),
    ('algorismAsEr', '[２]', ['true : 二']),
    ('algorismAsEr', '{ALGORISM}', ['true : {0,readAlgorism,0}']),
    ('algorismAsEr', '({ALGORISM}){SIGN_RANGE}({ALGORISM})', ['true : {1,readAlgorism,0}到{2,readAlgorism,0}']),
    ('algorismAsEr', '.*', ['true : {0,readOneByOne,0}']),
    ('liang', '[２]', ['true : 两']),
    ('algorism', '{ALGORISM}', [
        '%s : {0,readAlgorism,1}' % bw(1, MEASURE_PEOPLE + ',' + MEASURE_ANIMALS + ',' + MEASURE_OBJECTS),
        '%s : {0,readAlgorism,1}' % bw(1, MEASURE_CONTAINERS + ',' + MEASURE_UNITS_CN + ',' + MEASURE_MONEY),
        'true : {0,readAlgorism,0}']),
    ('algorism', '({ALGORISM}){SIGN_RANGE}({ALGORISM})', ['true : {1,readAlgorism,0}到{2,readAlgorism,1}']),
    ('algorism', '.*', ['true : {0,readOneByOne,0}']),
    ('range', '({ALGORISM}){SIGN_RANGE}({ALGORISM})', ['true : {1,readAlgorism,0}到{2,readAlgorism,0}']),
    ('fraction', '({ALGORISM}){SIGN_FRACTION}({ALGORISM})', ['MatchRegexp(0,0,"^１／２$") & WordBeginWith(1,"决赛") : 半',
                                                               'true : {2,readAlgorism,1}分之{1,readAlgorism,1}']),
    ('money', '{SIGN_MONEY}({ALGORISM})', [
        'WordBeginWith(0, "￥")   : 人民币{1,readAlgorism,6}元',
        'WordBeginWith(0, "￡")   : {1,readAlgorism,6}英镑',
        'WordBeginWith(0, "€")    : {1,readAlgorism,6}欧元',
        'WordBeginWith(0, "￠")   : {1,readAlgorism,6}美分',
        'WordBeginWith(0, "＄,$") : {1,readAlgorism,6}美元']),
    ('money', '{SIGN_MONEY_HKD}({ALGORISM})', ['true : 港币{1,readAlgorism,6}元']),
    ('money', '{SIGN_MONEY_RMB}({ALGORISM})', ['true : 人民币{1,readAlgorism,6}元']),
    ('money', '({ALGORISM})', ['true : {1,readAlgorism,6}']),
    ('moneytwo', '{SIGN_MONEY}({ALGORISM_NO_DOT})，({ALGORISM_NO_DOT_NO_MINUS})', [
        'WordBeginWith(0, "￥") : 人民币{1,readAlgorism,6}元，{2,readAlgorism,6}',
        'WordBeginWith(0, "￡") : {1,readAlgorism,6}英镑，{2,readAlgorism,6}',
        'WordBeginWith(0, "€") : {1,readAlgorism,6}欧元，{2,readAlgorism,6}',
        'true : {1,readAlgorism,6}美元，{2,readAlgorism,6}']),
    ('moneytwo', '{SIGN_MONEY_HKD}({ALGORISM_NO_DOT})，({ALGORISM_NO_DOT_NO_MINUS})',
     ['true : 港币{1,readAlgorism,6}元，{2,readAlgorism,6}']),
    ('moneytwo', '{SIGN_MONEY_RMB}({ALGORISM_NO_DOT})，({ALGORISM_NO_DOT_NO_MINUS})',
     ['true : 人民币{1,readAlgorism,6}元，{2,readAlgorism,6}']),
    ('train', '１', ['true : 一']),
    ('train', '({ENG_LETTER}+)(１)', ['true : {1,readOneByOne,0}一']),
    ('train', '({ENG_LETTER}*)([０-９]+)', [
        'WordLen(0,4) : {1,readOneByOne,0}{2,readOneByOne,0}', 'true : {1,readOneByOne,0}{2,readOneByOne,1}']),
    ('train', '({ENG_LETTER}*[０-９]+)／({ENG_LETTER}*[０-９]+)', ['true : {1,train,0}、{2,train,0}']),
    ('train', '({ENG_LETTER}*[０-９]+)(／{ENG_LETTER}*[０-９]+)+', ['true : {0,readOneByOne,100}']),
    ('train', '({ENG_LETTER}+)', ['true : {1,readOneByOne,0}']),
    ('train', '.*', ['true : {0,readOneByOne,1}']),
    # The sign before the share: 负百分之三点五, not 百分之负三点五.
    ('percentage', '－{SIGN_OPTIONAL_SPACE}({ALGORISM_NO_MINUS}){SIGN_PERCENTAGE}', [
        'WordEndWith(0, "％") : 负百分之{1,readAlgorism,1}',
        'WordEndWith(0, "‰")  : 负千分之{1,readAlgorism,1}']),
    ('percentage', '({ALGORISM}){SIGN_PERCENTAGE}', [
        'WordEndWith(0, "％") : 百分之{1,readAlgorism,1}',
        'WordEndWith(0, "‰")  : 千分之{1,readAlgorism,1}']),
    ('percentage', '({ALGORISM}){SIGN_RANGE}({ALGORISM}){SIGN_PERCENTAGE}', [
        'WordEndWith(0, "％") : 百分之{1,readAlgorism,1}到{2,readAlgorism,1}',
        'WordEndWith(0, "‰")  : 千分之{1,readAlgorism,1}到{2,readAlgorism,1}']),
    ('proportion', '({ALGORISM}){SIGN_PROPORTION}({ALGORISM})', ['true : {1,readAlgorism,0}比{2,readAlgorism,0}']),
    ('proportion', '({ALGORISM}){SIGN_PROPORTION}({ALGORISM}){SIGN_PROPORTION}({ALGORISM})',
     ['true : {1,readAlgorism,0}比{2,readAlgorism,0}比{3,readAlgorism,0}']),
    ('proportion', '({ALGORISM}){SIGN_PROPORTION}(.*)', ['true : {1,readAlgorism,0}比{2,proportion,0}']),
    ('proportion', '(.*{ALGORISM}){SIGN_RANGE}({ALGORISM}{SIGN_PROPORTION}.*)', ['true : {1,proportion,0}到{2,proportion,0}']),
    ('proportion', '({ALGORISM})', ['true : {1,readAlgorism,0}']),
]

DUR_NUM = '([＋－]?[０-９，]*[０-９])'
FORMATS += [
    ('duration', DUR_NUM + '{SIGN_DUR_SEP_DEGREE}' + DUR_NUM + '{SIGN_DUR_SEP_MINUTE}' + DUR_NUM + '{SIGN_DUR_SEP_SECOND}?',
     ['true : {1,readAlgorism,0}度{2,readAlgorism,0}分{3,readAlgorism,0}秒']),
    ('duration', DUR_NUM + '{SIGN_DUR_SEP_DEGREE}' + DUR_NUM + '{SIGN_DUR_SEP_MINUTE}?',
     ['true : {1,readAlgorism,0}度{2,readAlgorism,0}分']),
    ('duration', DUR_NUM + '{SIGN_DUR_SEP_DEGREE}', ['true : {1,readAlgorism,0}度']),
    ('duration', DUR_NUM + '[ｈ]' + DUR_NUM + '{SIGN_DUR_SEP_MINUTE1}' + DUR_NUM + '{SIGN_DUR_SEP_SECOND}?([０-９]*)',
     ['true : {1,readAlgorism,2}小时{2,readAlgorism,2}分{3,readAlgorism,2}秒{4,readOneByOne,0}']),
    ('duration', DUR_NUM + '[ｈ]' + DUR_NUM + '{SIGN_DUR_SEP_MINUTE1}?',
     ['true : {1,readAlgorism,2}小时{2,readAlgorism,2}分']),
    ('duration', DUR_NUM + '[ｈ]', ['true : {1,readAlgorism,2}小时']),
    ('duration', DUR_NUM + '({SIGN_DUR_SEP_MINUTE}|{SIGN_DUR_SEP_MINUTE2}|[∶：])' + DUR_NUM + '[″＂．]?([０-９]*)',
     ['%s : {1,readAlgorism,2}分{3,readAlgorism,2}秒{4,readOneByOne,0}' % rx(0, 0, '[．][０-９]+$'),
      'true : {1,readAlgorism,2}分{3,readAlgorism,2}秒']),
    ('duration', DUR_NUM + '{SIGN_DUR_SEP_MINUTE}', ['true : {1,readAlgorism,2}分']),
    ('duration', DUR_NUM + '[″＂]([０-９]*)', ['true : {1,readAlgorism,2}秒{2,readOneByOne,0}']),
    ('duration', '(.*[０-９][^～－—]*){SIGN_RANGE}([＋－]?[０-９].*)', ['true : {1,duration,0}到{2,duration,0}']),
    ('time', '({ALGORISM}){SIGN_TIME_SEP}(００|０){SIGN_TIME_SEP}?(００|０)?{SIGN_TIME_TAG}*', [
        'MatchWord(0, 0, "ａ,Ａ") : 上午{1,readAlgorism,2}点整',
        'MatchWord(0, 0, "ｐ,Ｐ") : 下午{1,readAlgorism,2}点整',
        'true : {1,readAlgorism,2}点']),
    ('time', '({ALGORISM}){SIGN_TIME_SEP}(００|０){SIGN_TIME_SEP}([０-９]+)[″＂．]?([０-９]*){SIGN_TIME_TAG}*', [
        'MatchWord(0, 0, "ａ,Ａ") : 上午{1,readAlgorism,2}点过{3,readAlgorism,9}秒',
        'MatchWord(0, 0, "ｐ,Ｐ") : 下午{1,readAlgorism,2}点过{3,readAlgorism,9}秒',
        'true : {1,readAlgorism,2}点过{3,readAlgorism,9}秒']),
    ('time', '({ALGORISM}){SIGN_TIME_SEP}([０-９]+){SIGN_TIME_SEP}([０-９]+)[″＂．]?([０-９]*){SIGN_TIME_TAG}*', [
        'MatchWord(0, 0, "ａ,Ａ") : 上午{1,readAlgorism,2}点{2,readAlgorism,9}分{3,readAlgorism,9}秒',
        'MatchWord(0, 0, "ｐ,Ｐ") : 下午{1,readAlgorism,2}点{2,readAlgorism,9}分{3,readAlgorism,9}秒',
        'MatchRegexp(0,0,"[∶：]０+[^０-９]*$") : {1,readAlgorism,2}点{2,readAlgorism,9}分',
        'true : {1,readAlgorism,2}点{2,readAlgorism,9}分{3,readAlgorism,9}秒']),
    ('time', '({ALGORISM}){SIGN_TIME_SEP}([０-９]+){SIGN_TIME_TAG}*', [
        'MatchWord(0, 0, "ａ,Ａ") : 上午{1,readAlgorism,2}点{2,readAlgorism,9}分',
        'MatchWord(0, 0, "ｐ,Ｐ") : 下午{1,readAlgorism,2}点{2,readAlgorism,9}分',
        'true : {1,readAlgorism,2}点{2,readAlgorism,9}分']),
    ('time', '(.*[０-９][^～－—]*){SIGN_RANGE}([０-９].*)', ['true : {1,time,0}到{2,time,0}']),
]

Y = '([０-９]+)'
M = '([０-９][０-９]?)'
# A month and a day written together: the split that gives a month of 1 to 12 and a day of two digits
# comes first (３０２ is 3|02, not 30|2; １１２ is 1|12, as the date rules read it); text that has no
# such split is read as before.
MD_MONTH = '(０?[１-９]|１[０-２]|[０-９][０-９]?)'
MD_DAY = '([０-３][０-９]|[０-９][０-９]?)'
FORMATS += [
    ('mdy', M + '{SIGN_DATE_SEP}' + M + '{SIGN_DATE_SEP}' + Y,
     ['WordBeginWith(1,"日,号") : {3,readOneByOne,0}年{1,readAlgorism,0}月{2,readAlgorism,0}',
      'true : {3,readOneByOne,0}年{1,readAlgorism,0}月{2,readAlgorism,0}日']),
    ('md', MD_MONTH + '[／．－—]?' + MD_DAY, ['WordBeginWith(1,"日,号") : {1,readAlgorism,0}月{2,readAlgorism,0}',
                                  'true : {1,readAlgorism,0}月{2,readAlgorism,0}日']),
    ('ymd', Y + '{SIGN_DATE_SEP}' + M + '{SIGN_DATE_SEP}' + M + '[－—]?',
     ['WordBeginWith(1,"日,号") : {1,readOneByOne,0}年{2,readAlgorism,0}月{3,readAlgorism,0}',
      'true : {1,readOneByOne,0}年{2,readAlgorism,0}月{3,readAlgorism,0}日']),
    ('ymd', '([０-９][０-９][０-９][０-９])([０-９][０-９])([０-９][０-９])',
     ['WordBeginWith(1,"日,号") : {1,readOneByOne,0}年{2,readAlgorism,0}月{3,readAlgorism,0}',
      'true : {1,readOneByOne,0}年{2,readAlgorism,0}月{3,readAlgorism,0}日']),
    ('ymd', '.*', ['true : {0,readOneByOne,0}']),
    ('ym', Y + '{SIGN_DATE_SEP}' + M, ['WordBeginWith(1,"月") : {1,readOneByOne,0}年{2,readAlgorism,0}',
                                     'true : {1,readOneByOne,0}年{2,readAlgorism,0}月']),
    ('dmy', M + '{SIGN_DATE_SEP}' + M + '{SIGN_DATE_SEP}' + Y,
     ['WordBeginWith(1,"日,号") : {3,readOneByOne,0}年{2,readAlgorism,0}月{1,readAlgorism,0}',
      'true : {3,readOneByOne,0}年{2,readAlgorism,0}月{1,readAlgorism,0}日']),
    ('dm', M + '[／．－—]?' + M, ['true : {2,readAlgorism,0}月{1,readAlgorism,0}日']),
    ('my', M + '[／．－—]?' + Y, ['true : {2,readOneByOne,0}年{1,readAlgorism,0}月']),
    ('percentageRange', '(.*{SIGN_PERCENTAGE}){SIGN_RANGE}(.*{SIGN_PERCENTAGE})',
     ['true : {1,percentage,0}到{2,percentage,0}']),
    ('moneyRange', '([^～－—]*[０-９]){SIGN_RANGE}({SIGN_MONEY}.*)', ['true : {1,money,0}到{2,money,0}']),
    ('moneyRange', '([^～－—]*[０-９]){SIGN_RANGE}({SIGN_MONEY_HKD}.*)', ['true : {1,money,0}到{2,money,0}']),
    ('moneyRange', '([^～－—]*[０-９]){SIGN_RANGE}(.*)', ['true : {1,money,0}到{2,money,0}']),
    ('ymdRange', '([^～]*[０-９]){SIGN_RANGE}([０-９].*)', ['true : {1,ymd,0}到{2,ymd,0}']),
    ('ymRange', '([０-９]+{SIGN_DATE_SEP}[０-９]+){SIGN_RANGE}([０-９].*)', ['true : {1,ym,0}到{2,ym,0}']),
    ('mdyRange', '([^～]*[０-９]){SIGN_RANGE}([０-９].*)', ['true : {1,mdy,0}到{2,mdy,0}']),
    ('dmyRange', '([^～]*[０-９]){SIGN_RANGE}([０-９].*)', ['true : {1,dmy,0}到{2,dmy,0}']),
    ('yearRange', '[（(]?([０-９]+){SIGN_RANGE}([０-９]+)[）)]?', ['true : {1,year,0}到{2,year,0}']),
    ('measurezhao', '([０-９．]+)[Ｍ]', ['true : {1,readAlgorism,0}兆']),
    ('measurezhao', '([０-９．]+)[Ｍ]([Ｂｂ]?[／][ｓＳ]|[Ｂｂ][ｐＰ][ｓＳ])', ['true : {1,readAlgorism,0}兆每秒']),
]

# Dates written with separators: both ends of a range spelled out.
SEP = '[／．－—]'
YMD_SPELLED = Y + SEP + M + SEP + M
YM_SPELLED = Y + SEP + M
for i, (name, pattern, rules) in enumerate(FORMATS):
    if name in ('ymdRange', 'mdyRange', 'dmyRange'):
        FORMATS[i] = (name, '(' + YMD_SPELLED + '){SIGN_RANGE}(' + YMD_SPELLED + ')', rules)
    elif name == 'ymRange':
        FORMATS[i] = (name, '(' + YM_SPELLED + '){SIGN_RANGE}(' + YM_SPELLED + ')', rules)

# Unit readings, most specific spelling first (the rules look at the end of the unit text).
UNIT_READINGS = [
    ('ｒ／ｍｉｎ,ｒｅｖ／ｍｉｎ,ｒｐｍ,ＲＰＭ,Ｒ／ＭＩＮ', '转每分钟'),
    ('ｋｍ／ｈ,ＫＭ／Ｈ,ｋＭ／ｈ,Ｋｍ／ｈ,ｋｍ／Ｈ', '公里每小时'),
    ('ｍ／ｓ', '米每秒'), ('ｍｐｈ', '英里每小时'), ('ｒ／ｈ', '转每小时'),
    ('ＭＢｙｔｅ,ＭＢ', '兆字节'), ('ＧＢ', '吉字节'), ('ＴＢ', '太字节'), ('ＫＢ', '千字节'), ('ＰＢ', '拍字节'),
    ('ＴＢ／ｓ', '太字节每秒'), ('ＧＢ／ｓ', '吉字节每秒'), ('ＭＢ／ｓ', '兆字节每秒'), ('ＫＢ／ｓ', '千字节每秒'),
    ('ＰＢ／ｓ', '拍字节每秒'), ('Ｔｂ／ｓ', '太比特每秒'), ('Ｇｂ／ｓ', '吉比特每秒'), ('Ｍｂ／ｓ', '兆比特每秒'),
    ('Ｋｂ／ｓ', '千比特每秒'), ('Ｐｂ／ｓ', '拍比特每秒'), ('Ｔｂ', '太比特'), ('Ｇｂ', '吉比特'), ('Ｍｂ', '兆比特'),
    ('Ｋｂ', '千比特'),
    ('Ｇｂｐｓ', '吉比特每秒'), ('Ｍｂｐｓ', '兆比特每秒'), ('ｋｂｐｓ,Ｋｂｐｓ', '千比特每秒'), ('ｂｐｓ', '比特每秒'),
    ('ｍＡｈ,ｍＡＨ,ＭＡＨ,ｍａｈ,ｍａｈ', '毫安时'), ('ｋＷｈ,ＫＷｈ,ｋＷＨ,ＫＷＨ', '千瓦时'),
    ('ｍｍＨｇ', '毫米汞柱'), ('ｋＰａ', '千帕'), ('ＭＰａ', '兆帕'), ('ｈＰａ', '百帕'),
    ('Ｐａ', '帕'), ('ｂａｒ', '巴'), ('ａｔｍ', '标准大气压'),
    ('ＧＨｚ', '吉赫兹'), ('ＭＨｚ', '兆赫兹'), ('ｋＨｚ,ＫＨｚ', '千赫兹'), ('Ｈｚ', '赫兹'),
    ('ｋｃａｌ', '千卡'), ('μＦ', '微法'), ('ｐＦ', '皮法'), ('ｋΩ', '千欧'), ('Ω', '欧姆'), ('ｄＢ', '分贝'),
    ('ｋｍ２', '平方公里'), ('ｋｍ²', '平方公里'), ('ｃｍ２', '平方厘米'), ('ｃｍ²', '平方厘米'), ('ｍ２', '平方米'),
    ('ｍ²', '平方米'), ('㎡', '平方米'), ('ｍ３', '立方米'), ('ｍ³', '立方米'),
    ('ｍｌ,ｍＬ,ＭＬ,Ｍｌ', '毫升'), ('ｃｃ', '毫升'), ('㏄', '毫升'), ('Ｌ', '升'), ('ｌ', '升'),
    ('ｍｉｎ,ＭＩＮ,Ｍｉｎ', '分钟'), ('ｍｓ', '毫秒'),
    ('μｍ', '微米'), ('ｎｍ', '纳米'), ('μｇ', '微克'), ('ｍｇ', '毫克'), ('㎎', '毫克'),
    ('㎞', '公里'), ('ｋｍ,ｋＭ,ＫＭ,Ｋｍ', '公里'), ('㎝', '厘米'), ('ｃｍ,ＣＭ,Ｃｍ,ｃＭ', '厘米'), ('㎜', '毫米'),
    ('ｍｍ,ＭＭ,Ｍｍ,ｍＭ', '毫米'),
    ('ｄｍ,ＤＭ,Ｄｍ,ｄＭ', '分米'), ('㎏', '千克'), ('ｋｇ,ＫＧ,ｋＧ,Ｋｇ', '千克'),
    ('ｍＡ,ＭＡ,Ｍａ,ｍａ', '毫安'), ('ｋｖ,ｋＶ,Ｋｖ,ＫＶ', '千伏'), ('ｍＶ', '毫伏'), ('ｋＷ,ＫＷ', '千瓦'),
    ('ＭＷ', '兆瓦'), ('ｉｎ', '英寸'), ('ｆｔ', '英尺'), ('ｌｂｓ', '磅'), ('ｌｂ', '磅'),
    ('℃', '摄氏度'), ('°Ｃ', '摄氏度'), ('℉', '华氏度'), ('°Ｆ', '华氏度'), ('°', '度'), ('㏕', '微升'),
    ('ＲＭＢ', '元'), ('￥', '元'), ('＄', '美元'), ('€', '欧元'), ('￡', '英镑'), ('￠', '美分'),
    ('ＩＰ', 'ＩＰ'), ('ＰＶ', 'ＰＶ'), ('＃', '号'),
    ('Ｍ", "宽带,网速,带宽,流量,内存,文件,下载', '兆'), ('Ｍ', '米'),
    ('ｍ", "宽带,网速,带宽', '兆'),
    ('Ｔ", "硬盘,存储,容量,固态,网盘,移动硬盘', '太字节'), ('Ｔ", "磁场,磁感应,核磁,特斯拉', '特斯拉'),
    ('Ｔ", "排量,发动机,涡轮,引擎,动力', 'Ｔ'),
    ('Ａ,ａ", "股,股市,上市,板块,级,类', 'Ａ'),
    ('ｍ', '米'), ('ｇ', '克'), ('ｔ', '吨'), ('ｈ', '小时'), ('ｓ', '秒'), ('Ａ,ａ', '安'), ('Ｖ,ｖ', '伏'),
    ('Ｗ', '瓦'), ('Ｔ', '吨'), ('μ', '微'),
]
def unit_rule(spelling, reading):
    if '", "' in spelling:
        units, context = spelling.split('", "')
        return '%s & %s : %s' % (ew(0, units), mw(-10, 10, context), reading)
    return '%s : %s' % (ew(0, spelling), reading)


FORMATS_MEASURE = [
    ('measure', '－({ALGORISM_NO_MINUS}){MEASURE_DEGREE}', ['true : 零下{1,readAlgorism,0}{2,measure,0}']),
    ('measure', '({ALGORISM_NO_MINUS}){MEASURE_DEGREE}', ['true : {1,readAlgorism,0}{2,measure,0}']),
    ('measure', '－({ALGORISM_NO_MINUS}){SIGN_RANGE}－({ALGORISM_NO_MINUS}){MEASURE_DEGREE}',
     ['true : 零下{1,readAlgorism,0}到零下{2,readAlgorism,0}{3,measure,0}']),
    ('measure', '－({ALGORISM_NO_MINUS}){SIGN_RANGE}({ALGORISM_NO_MINUS}){MEASURE_DEGREE}',
     ['true : 零下{1,readAlgorism,0}到{2,readAlgorism,0}{3,measure,0}']),
    ('measure', '({ALGORISM_NO_MINUS}){SIGN_RANGE}({ALGORISM_NO_MINUS}){MEASURE_DEGREE}',
     ['true : {1,readAlgorism,0}到{2,readAlgorism,0}{3,measure,0}']),
    ('measure', '({ALGORISM_NO_MINUS}){MEASURE_DEGREE}{SIGN_RANGE}({ALGORISM_NO_MINUS}){MEASURE_DEGREE}',
     ['true : {1,readAlgorism,0}{2,measure,0}到{3,readAlgorism,0}{4,measure,0}']),
    ('measure', '({MEASURE_UNIT})', [unit_rule(v, r) for v, r in UNIT_READINGS]),
    ('measure', '({ALGORISM})({MEASURE_UNIT})', [
        'MatchRegexp(0,0,"^[＋－±]") : {1,readAlgorism,0}{2,measure,0}',
        'true : {1,readAlgorism,2}{2,measure,0}']),
    ('measure', '({ALGORISM})({MEASURE_UNIT})[２²]', ['true : {1,readAlgorism,2}平方{2,measure,0}']),
    ('measure', '({ALGORISM})({MEASURE_UNIT})[３³]', ['true : {1,readAlgorism,2}立方{2,measure,0}']),
    ('measure', '({ALGORISM}){SIGN_RANGE}({ALGORISM})({MEASURE_UNIT})',
     ['true : {1,readAlgorism,2}到{2,readAlgorism,2}{3,measure,0}']),
    ('measure', '({ALGORISM})({MEASURE_UNIT}){SIGN_RANGE}({ALGORISM})({MEASURE_UNIT})',
     ['true : {1,readAlgorism,2}{2,measure,0}到{3,readAlgorism,2}{4,measure,0}']),
    ('measure', '({ALGORISM})({MEASURE_UNIT}){SIGN_FRACTION}({MEASURE_UNIT})',
     ['true : {1,readAlgorism,2}{2,measure,0}每{3,measure,0}']),
    ('measure', '({ALGORISM})({MEASURE_UNIT}){SIGN_FRACTION}({ALGORISM})({MEASURE_UNIT})',
     ['true : {1,readAlgorism,2}{2,measure,0}每{3,readAlgorism,2}{4,measure,0}']),
    ('measure', '({ALGORISM}){SIGN_FRACTION}({MEASURE_UNIT})', ['true : {1,readAlgorism,2}每{2,measure,0}']),
    ('measure', '({ALGORISM}){SIGN_FRACTION}({ALGORISM})({MEASURE_UNIT})',
     ['true : {1,readAlgorism,2}每{2,readAlgorism,2}{3,measure,0}']),
    ('measure', '({ALGORISM}){SIGN_RANGE}({ALGORISM})({MEASURE_UNIT}){SIGN_FRACTION}({MEASURE_UNIT})',
     ['true : {1,readAlgorism,2}到{2,readAlgorism,2}{3,measure,0}每{4,measure,0}']),
    ('measure', '(.*[０-９][^～－—]*){SIGN_RANGE}([＋－]?[０-９].*)', ['true : {1,measure,0}到{2,measure,0}']),
    ('measure', '({MEASURE_UNIT}){SIGN_FRACTION}({MEASURE_UNIT})', ['true : {1,measure,0}每{2,measure,0}']),
    ('measure', '({MEASURE_UNIT}){SIGN_FRACTION}(.*)', ['true : {1,measure,0}每{2,measure,0}']),
    ('measure', '({ALGORISM})[×＊Ｘｘ]({ALGORISM})({MEASURE_UNIT})',
     ['true : {1,readAlgorism,2}乘{2,readAlgorism,2}{3,measure,0}']),
    ('measure', '({ALGORISM})({MEASURE_UNIT})[×＊Ｘｘ]({ALGORISM})({MEASURE_UNIT})',
     ['true : {1,readAlgorism,2}{2,measure,0}乘{3,readAlgorism,2}{4,measure,0}']),
    ('measure', '({ALGORISM})[×＊Ｘｘ]({ALGORISM})[×＊Ｘｘ]({ALGORISM})({MEASURE_UNIT})',
     ['true : {1,readAlgorism,2}乘{2,readAlgorism,2}乘{3,readAlgorism,2}{4,measure,0}']),
    ('measure', '±({ALGORISM_NO_MINUS})({MEASURE_UNIT})', ['true : 正负{1,readAlgorism,0}{2,measure,0}']),
    ('measure', '({ALGORISM})[ 　]+({MEASURE_UNIT})', ['true : {1,readAlgorism,2}{2,measure,0}']),
    ('measure', '({ENG_LETTER}+)({ALGORISM})({MEASURE_UNIT})',
     ['true : {1,readOneByOne,0}{2,readAlgorism,2}{3,measure,0}']),
    ('measure', '.*', ['true : {0,readOneByOne,0}']),
    ('measurede', '－({ALGORISM_NO_MINUS})', ['true : 零下{1,readAlgorism,0}']),
    ('measurede', '({ALGORISM})', ['true : {1,readAlgorism,0}']),
]
FORMATS += FORMATS_MEASURE

# One character and its spoken form: digits, letters, signs and punctuation.
def circled(n):
    return ''


READ_ONE = [
    ('0０○〇⓪', '零'), ('1１Ⅰⅰ㈠①❶⑴⒈㊀', '一'), ('2２Ⅱⅱ㈡②❷⑵⒉㊁', '二'), ('3３Ⅲⅲ㈢③❸⑶⒊㊂', '三'),
    ('4４Ⅳⅳ㈣④❹⑷⒋㊃', '四'), ('5５Ⅴⅴ㈤⑤❺⑸⒌㊄', '五'), ('6６Ⅵⅵ㈥⑥❻⑹⒍㊅', '六'), ('7７Ⅶⅶ㈦⑦❼⑺⒎㊆', '七'),
    ('8８Ⅷⅷ㈧⑧❽⑻⒏㊇', '八'), ('9９Ⅸⅸ㈨⑨❾⑼⒐㊈', '九'), ('Ⅹⅹ㈩⑩❿⑽⒑㊉', '十'), ('Ⅺⅺ⑪⑾⒒', '十一'),
    ('Ⅻⅻ⑫⑿⒓', '十二'), ('⑬⒀⒔', '十三'), ('⑭⒁⒕', '十四'), ('⑮⒂⒖', '十五'), ('⑯⒃⒗', '十六'),
    ('⑰⒄⒘', '十七'), ('⑱⒅⒙', '十八'), ('⑲⒆⒚', '十九'), ('⑳⒇⒛', '二十'),
]
for i in range(26):
    up, lo = chr(ord('A') + i), chr(ord('a') + i)
    READ_ONE.append((up + fw(up) + chr(0x24B6 + i), fw(up)))
    READ_ONE.append((lo + fw(lo) + chr(0x24D0 + i), fw(lo)))
READ_ONE += [
    ('+＋', '加'), ('-－', '杠'), ('~～', '到'), ('±', '加减'), ('*＊×', '乘'), ('÷', '除以'), ('=＝', '等于'),
    ('≠', '不等于'), ('<＜', '小于'), ('>＞', '大于'), ('≤', '小于等于'), ('≥', '大于等于'), ('≈', '约等于'),
    ('％%', '百分号'), ('‰', '千分号'), ('/／', '斜杠'), ('\\＼', '反斜杠'), ('@＠﹫', '艾特'), ('#＃', '井号'),
    ('&＆', '和'), ('.．', '点'), (',，', '逗号'), ('。', '句号'), (':：∶', '冒号'), (';；', '分号'), ('?？﹖', '问号'),
    ('!！', '感叹号'), ('、', '顿号'), ('…', '省略号'), ('(（', '左括号'), (')）', '右括号'), ('[［', '左方括号'),
    (']］', '右方括号'), ('{｛', '左花括号'), ('}｝', '右花括号'), ('【〖', '左方头括号'), ('】〗', '右方头括号'),
    ('《', '左书名号'), ('》', '右书名号'), ('“', '左引号'), ('”', '右引号'), ('‘', '左单引号'), ('’', '右单引号'),
    ('＂″', '引号'), ("'＇′ˊ", '单引号'), ('_＿', '下划线'), ('|｜', '竖线'), ('^＾', '乘方'), ('`｀', '反引号'),
    ('$＄', '美元'), ('¥￥', '人民币'), ('£￡', '英镑'), ('€', '欧元'), ('¢￠', '美分'), ('℃', '摄氏度'),
    ('℉', '华氏度'), ('°', '度'), ('√', '根号'), ('∞', '无穷大'), ('π', '派'), ('α', '阿尔法'), ('β', '贝塔'),
    ('γ', '伽马'), ('δΔ', '德尔塔'), ('λ', '兰姆达'), ('μ', '缪'), ('Ω', '欧米伽'), ('∑', '求和'), ('∫', '积分'),
    ('∵', '因为'), ('∴', '所以'), ('∈', '属于'), ('§', '节'), ('№', '编号'), ('㎞', '公里'), ('㎏', '千克'),
    ('㎝', '厘米'), ('㎜', '毫米'), ('㎡', '平方米'), ('㎎', '毫克'), ('㏄', '毫升'), ('·•', '点'),
]
READ_ONE_RULES = ['MatchChar(0,0,"%s") : %s' % (chars, reading) for chars, reading in READ_ONE]
FORMATS.append(('readOne', '.', READ_ONE_RULES))

# ---------------------------------------------------------------------------------------------
# Output
# ---------------------------------------------------------------------------------------------
FORMAT_ORDER = ['digitrun', 'linespecial', 'chuyi', 'onebyoneOnebyone', 'onebyoneAlgorism', 'onebyoneAlgorismAsEr',
                'algorismAlgorism', 'navmodel', 'algorismOnebyone', 'algorismAlgorismAsEr', 'ignore', 'keepone',
                'readout', 'jia', 'cheng', 'expression', 'specialnumber', 'timespecial', 'model', 'telegram',
                'telegramAsYi', 'year', 'yeartwo', 'email', 'url', 'punctuation', 'algorismAsEr', 'liang',
                'algorism', 'range', 'fraction', 'money', 'moneytwo', 'train', 'percentage', 'proportion',
                'duration', 'time', 'mdy', 'md', 'ymd', 'ym', 'dmy', 'dm', 'my', 'percentageRange', 'moneyRange',
                'ymdRange', 'ymRange', 'mdyRange', 'dmyRange', 'yearRange', 'measurezhao', 'measure', 'measurede',
                'readOne']
SECTIONS = {'digitrun': 2, 'onebyoneAlgorismAsEr': 2, 'algorismAlgorism': 3, 'navmodel': 14,
            'algorismAlgorismAsEr': 2, 'readout': 4, 'expression': 8, 'specialnumber': 2, 'timespecial': 2,
            'model': 21, 'telegram': 3, 'telegramAsYi': 2, 'year': 4, 'algorismAsEr': 4, 'algorism': 3, 'money': 4,
            'moneytwo': 3, 'train': 7, 'percentage': 3, 'proportion': 5, 'duration': 10, 'time': 5, 'ymd': 3,
            'moneyRange': 3, 'measurezhao': 2, 'measure': 27, 'measurede': 2}
INTERPRET_COUNTS = {'numbertwo': 29, 'punctuation': 1, 'number': 113, 'time': 11, 'dateyma': 5, 'dateymb': 6,
                    'dateymc': 6, 'fraction': 15, 'measure': 9, 'symbol': 25, 'puncoriginal': 5, 'alnum': 1,
                    'measuretwo': 2}


# The Mandarin voice's own texts (packed into its front model by tools/voices): the built-in texts with
# plain digit strings typed "numberX", their interpret section ending in "none" (the classifier's
# turn), and a format "none" that reads a piece the classifier left open as the built-in rules would.
VOICE_DIR = os.path.join(HERE, '..', '..', 'voices', 'data')
VOICE_RULES = os.path.join(VOICE_DIR, 'mandarin_normalization_rules.txt')
VOICE_SYMBOLS = os.path.join(VOICE_DIR, 'mandarin_symbol_rules.txt')
SYMBOLS = os.path.join(HERE, '..', '..', '..', 'src', 'front', 'tn', 'builtin_symbol_rules.txt')
VOICE_FORMATS = [
    ('none', '([１-９][０-９]?[０-９]?)', ['true : {1,readAlgorism,0}']),
    ('none', '([０-９][０-９][０-９][０-９])', ['true : {1,readOneByOne,0}']),
    ('none', '([０-９]+)', ['true : {1,readOneByOne,1}']),
    ('none', '.*', ['true : {0,readOneByOne,0}']),
]


def voice_symbols(builtin):
    """The built-in symbol text with plain digit strings typed "numberX"."""
    head = 'REGEXP_ALLSYMBOL\t'
    line = 'NUMBER_STRICT\t"number"\t""\n'
    if builtin.count(head) != 1 or builtin.count(line) != 1:
        raise SystemExit('builtin_symbol_rules.txt: no single REGEXP_ALLSYMBOL or NUMBER_STRICT line')
    if not builtin.startswith('\n'):
        raise SystemExit('builtin_symbol_rules.txt: no leading blank line')
    text = builtin.replace(head, 'DIGITS_STRICT\t"^[０-９]+$"\n' + head)
    text = text.replace(line, 'DIGITS_STRICT\t"numberX"\t""\n' + line)
    return ('\n// Written by tools/gen/tn/gen_normalization_rules.py from src/front/tn/builtin_symbol_rules.txt;'
            '\n// edit those, not this file.' + text)


def check_counts():
    problems = []
    if len(DEFINITIONS) != 32:
        problems.append('definitions: %d' % len(DEFINITIONS))
    if len(UNIT_SPELLINGS) != 78:
        problems.append('unit spellings: %d' % len(UNIT_SPELLINGS))
    if len(CN_UNITS) != 113:
        problems.append('Chinese units: %d' % len(CN_UNITS))
    for t, rules in INTERPRETS:
        want = INTERPRET_COUNTS.get(t, 1)
        if len(rules) != want:
            problems.append('interpret %s: %d rules, want %d' % (t, len(rules), want))
    names = []
    for name, _, _ in FORMATS:
        if name not in names:
            names.append(name)
    if names != FORMAT_ORDER:
        problems.append('format order: %s' % names)
    for name in FORMAT_ORDER:
        n = sum(1 for f in FORMATS if f[0] == name)
        if n != SECTIONS.get(name, 1):
            problems.append('format %s: %d sections, want %d' % (name, n, SECTIONS.get(name, 1)))
    units = [f for f in FORMATS if f[0] == 'measure' and f[1] == '({MEASURE_UNIT})'][0]
    if len(units[2]) != 118:
        problems.append('unit readings: %d' % len(units[2]))
    if len(READ_ONE_RULES) != 155:
        problems.append('readOne rules: %d' % len(READ_ONE_RULES))
    total = sum(len(f[2]) for f in FORMATS)
    if total != 506:
        problems.append('format rules: %d' % total)
    return problems


def render(voice=False):
    interprets = INTERPRETS + [('numberX', NUMBER_X)] if voice else INTERPRETS
    formats = FORMATS + VOICE_FORMATS if voice else FORMATS
    out = ['', '//' + '=' * 98,
           '// Built-in normalisation rules for Mandarin: how digits, letters and signs are read aloud.',
           '// Written by tools/gen/tn/gen_normalization_rules.py; edit the generator, not this file.',
           '// Digits, letters and most signs are written in their full-width forms, the form the text',
           '// is in when the rules are applied.',
           '//' + '=' * 98, '',
           '//' + '-' * 98, '// Regular expressions for condition matching', '//' + '-' * 98]
    for name, pattern in DEFINITIONS:
        out.append('%s\t"%s"' % (name, pattern))
    out += ['', '//' + '-' * 98, '// Interpret-as rules for determing the format', '//' + '-' * 98]
    for t, rules in interprets:
        out.append('')
        out.append('begin interpret %s' % t)
        out += ['\t' + r for r in rules]
        out.append('end')
    out += ['', '//' + '-' * 98, '// Format rules for normalization for symbols/numbers from',
            '// written-form to pronunciation-form (to get Chinese characters)', '//' + '-' * 98]
    for name, pattern, rules in formats:
        out.append('')
        out.append('begin format %s "%s"' % (name, pattern))
        out += ['\t' + r for r in rules]
        out.append('end')
    return '\n'.join(out) + '\n'


def main():
    problems = check_counts()
    for p in problems:
        print(p, file=sys.stderr)
    with open(SYMBOLS, encoding='utf-8') as f:
        symbols = f.read()
    outputs = [(OUT, render()), (VOICE_RULES, render(voice=True)), (VOICE_SYMBOLS, voice_symbols(symbols))]
    if '--check' in sys.argv:
        for path, text in outputs:
            try:
                with open(path, encoding='utf-8') as f:
                    same = f.read() == text
            except OSError:
                same = False
            if not same:
                print('the committed %s differs from the generator output' % os.path.basename(path), file=sys.stderr)
                return 1
        return 1 if problems else 0
    if problems and '--force' not in sys.argv:
        return 1
    for path, text in outputs:
        with open(path, 'w', encoding='utf-8') as f:
            f.write(text)
    return 0


if __name__ == '__main__':
    sys.exit(main())
