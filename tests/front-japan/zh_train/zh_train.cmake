# The Mandarin front-end trainers and their data generators: the committed corpus against its Debian
# sources, and every trainer on a few sentences (training itself runs by hand, never here).
tts_add_generator_check(zh_corpus_generator tools/gen/zh_corpus/gen_zh_corpus.py)
# Runs only where TTS_ZH_TEACHERS_NPM names a folder with the two npm teachers installed.
tts_add_generator_check(zh_teacher_labels_generator tools/gen/zh_teachers/gen_teacher_labels.py)
