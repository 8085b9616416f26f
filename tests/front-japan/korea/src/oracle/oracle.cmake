# The Korean dictionary's generator check: regenerates the committed sources and compares.
tts_add_generator_check(krdata_korean_dic_sources tools/gen/korean_dic/gen_korean_dic.py)
