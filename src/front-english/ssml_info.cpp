#include "front-english/ssml_info.h"

#include <cstdlib>

int get_len(SSMLInfoStruct* list) {
    int n = 0;
    for (; list; list = list->next) ++n;
    return n;
}

void delete_ssml_info(SSMLInfoStruct* list) {
    while (list) {
        SSMLInfoStruct* next = list->next;
        std::free(list);
        list = next;
    }
}

cst_val* ssml_info_val(SSMLInfoStruct* list) { return val_new_typed(cst_val_type_ssml_info, list); }

SSMLInfoStruct* val_ssml_info(const cst_val* v) {
    return static_cast<SSMLInfoStruct*>(val_generic(v, cst_val_type_ssml_info, "ssml_info"));
}

void val_delete_ssml_info(void*) {}
