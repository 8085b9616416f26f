# The Japanese neural voice's training data: the committed sentence corpus against its Debian source.
tts_add_generator_check(jvoice_corpus_generator tools/train/teacher/japanese/gen_ja_corpus.py)
