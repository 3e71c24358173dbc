#pragma once
// Fields of a server record that nothing in the game reads ("__v", creation dates, device details): a
// value of another kind than expected leaves the field empty instead of failing the record, so that
// one odd entry can never cost a list.
#include "platform/net/Json.h"

template <class T>
void readUnreadField(const engine::JsonReader& r, bool (engine::JsonReader::*read)(const char*, T&),
                     const char* key, T& out) {
    engine::JsonReader own = r;  // a failure stays with this copy
    (own.*read)(key, out);
}
