"""The training label of 为 by its role in the clause, decided on the segmenting teacher's words and
tags; the reading teacher reads nearly every 为 outside a dictionary word as wei4, "for", while on
technical text most of them are the copula or "as" (地址为…, 均为…, 设置为…), wei2.

The rule, first match wins (the words are the teacher's, white space skipped; the clause is the
words after 为 up to the next clause mark , 。 ； ： ？ ！, quote or bracket, a word that closes a
condition (则, 时, 的话, 那么, 否则, 就) or the end; a predicate verb is a word tagged v, vd, vi, vg, vf, vx or vl,
or vn inside the clause, that is not followed by 的, which makes it an attribute):

1. inside a dictionary word (为了, 因为, 作为, 视为, 更为, ...): the dictionary's reading;
2. 了, 着, 什么, 啥 right after, or 因, 只, 正 right before: wei4 ("for", "because"; 为此 and 为何
   are dictionary words, and 为此函数 is not one);
3. a degree adverb right before (更 较 极 最 尤 颇 甚 大 广 深 愈 越): wei2 (更为重要);
4. 以 earlier in the same clause (以 X 为 Y), or 所 and a verb ending the clause after it (为 X 所 V):
   wei2;
5. one word alone after it up to the clause's end, not a pronoun, and something before it in the
   clause (为空, 为负, 为零): wei2;
6. a verb right before that takes no verb phrase after it (设置为, 转换为, 存储为, 概括为): wei2;
7. nothing before it (the clause starts with 为): wei4 when the clause has a predicate verb
   (为避免…, 为新方案输入名称), else undecided (为国家，…);
   a modal or a verb that leads a verb phrase right before (可以, 必须, 将, 用于, 请 ...) or a
   conjunction: wei4 when the clause has a predicate verb (可以为每个用户设置…), else wei2 (可以为空,
   如果为真);
8. anything else before it (a noun, a pronoun, a number: the subject): wei2 when the clause has no
   predicate verb (地址为…, 一般为…, 均为…); wei4 when a noun or pronoun follows 为, then a predicate
   verb with more of the clause after it (本手册为新手提供帮助); otherwise undecided (None): the
   teacher's reading stays.
"""

CLAUSE_END = set("，。；：？！,;:?!「」『』“”\"（）()[]【】")
SKIPPED = set(" \t\u3000")

FOR_NEXT = {"了", "着", "什么", "啥"}
FOR_PREV = {"因", "只", "正"}
DEGREE = {"更", "较", "极", "最", "尤", "颇", "甚", "大", "广", "深", "愈", "越"}
LEADING = {
    "可以", "可", "能", "能够", "会", "要", "想", "应", "应该", "应当", "需要", "需", "必须", "得", "愿意",
    "将", "用于", "用来", "来", "去", "请", "让", "帮", "帮助", "专门", "特地", "也", "还", "都", "并",
    "而", "又", "再", "先", "已", "已经", "就", "才", "正在", "要求", "负责", "允许", "开始", "继续",
    "尝试", "无法", "不能", "不", "没有", "未", "是", "不是", "旨在", "致力于", "主要", "仅", "只能",
    "可能", "同时", "自动", "首先", "然后", "以便", "从而", "便于", "也可以", "还可以",
}
# Words that close a condition or a time clause: 如果 X 为 Y 则…, 当 X 为 Y 时…
CONDITION_END = {"则", "时", "的话", "那么", "否则", "就"}
PREDICATE_TAGS = {"v", "vd", "vi", "vg", "vf", "vx", "vl"}


def _is_verb(tag):
    return tag in PREDICATE_TAGS


def _content(words, indexes):
    """The indexes of words that are not white space."""
    return [i for i in indexes if words[i] and not all(c in SKIPPED for c in words[i])]


def _clause_after(words, tags, i):
    out = []
    for j in _content(words, range(i + 1, len(words))):
        if all(c in CLAUSE_END for c in words[j]) or words[j] in CONDITION_END:
            break
        out.append(j)
    return out


def _clause_before(words, tags, i):
    out = []
    for j in reversed(_content(words, range(0, i))):
        if all(c in CLAUSE_END for c in words[j]):
            break
        out.append(j)
    return out


def _predicate(words, tags, clause):
    """Position in the clause of its first predicate verb, or None. A verbal noun (vn) counts after
    the clause's first word, where something follows it (为该图表设置颜色)."""
    for k, j in enumerate(clause):
        if k + 1 < len(clause) and words[clause[k + 1]] == "的":
            continue
        if _is_verb(tags[j]) or (tags[j] == "vn" and 1 <= k < len(clause) - 1):
            return k
    return None


def reading(words, tags, i):
    """wei2, wei4 or None (undecided) for the 为 that is word i on its own (tags mapped to the
    segmenter's set); a 为 inside a dictionary word is the dictionary's, rule 1, handled by the caller."""
    after = _clause_after(words, tags, i)
    before = _clause_before(words, tags, i)
    nxt = words[after[0]] if after else ""
    prev = words[before[0]] if before else ""
    prev_tag = tags[before[0]] if before else ""
    if nxt in FOR_NEXT or prev in FOR_PREV:
        return "wei4"
    if prev in DEGREE:
        return "wei2"
    if any(words[j] == "以" for j in before) or any(
            words[j] == "所" and k + 2 == len(after) and _is_verb(tags[after[k + 1]]) for k, j in enumerate(after)):
        return "wei2"
    if before and len(after) == 1 and tags[after[0]] != "r":
        return "wei2"
    verb = _predicate(words, tags, after)
    if not before:
        return "wei4" if verb is not None else None
    if prev in LEADING or prev_tag in ("c", "p"):
        return "wei4" if verb is not None else "wei2"
    if _is_verb(prev_tag) or prev_tag == "vn":
        return "wei2"
    if verb is None:
        return "wei2"
    if 1 <= verb < len(after) - 1 and (tags[after[0]].startswith("n") or tags[after[0]] == "r"):
        return "wei4"
    return None


def split_word(word, tag, at, lexicon_tag):
    """A teacher word that holds 为 at character `at` but is no dictionary word (设为, 值为, 为空), cut
    into the words before and after it: [(word, tag)] with 为 alone; the pieces take their own tag
    from the teacher's lexicon (lexicon_tag(word) or None), else the whole word's."""
    out = []
    if at > 0:
        left = word[:at]
        out.append((left, lexicon_tag(left) or tag))
    out.append(("为", "p"))
    if at + 1 < len(word):
        right = word[at + 1:]
        out.append((right, lexicon_tag(right) or tag))
    return out


def sentence_labels(pairs, dictionary_reading, lexicon_tag):
    """{character offset: reading} of every 为 of one sentence that the rule decides. pairs: the
    teacher's [(word, mapped tag)]; dictionary_reading(word, at): the dictionary's reading of the
    character at `at` inside a dictionary word covering it within the teacher word, or None."""
    words, tags, offsets, inside = [], [], [], {}
    pos = 0
    for w, t in pairs:
        at = w.find("为")
        if at < 0 or w == "为":
            words.append(w)
            tags.append(t)
            offsets.append(pos)
        else:
            for k, c in enumerate(w):
                if c == "为":
                    r = dictionary_reading(w, k)
                    if r is not None:
                        inside[pos + k] = r
            if w.count("为") == 1 and pos + at not in inside:
                start = pos
                for piece, tag in split_word(w, t, at, lexicon_tag):
                    words.append(piece)
                    tags.append(tag)
                    offsets.append(start)
                    start += len(piece)
            else:
                words.append(w)
                tags.append(t)
                offsets.append(pos)
        pos += len(w)
    out = dict(inside)
    for i, w in enumerate(words):
        if w == "为":
            r = reading(words, tags, i)
            if r is not None:
                out[offsets[i]] = r
    return out
