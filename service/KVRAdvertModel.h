#pragma once

#include "service/RecordField.h"
#include "service/ReplyValue.h"

// An ad record (four texts, no fill operation).
class KVRAdvertModel
{
public:
    RECORD_FIELD(OptionalText, Title, setTitle)
    RECORD_FIELD(OptionalText, Id, setId)
    RECORD_FIELD(OptionalText, Createtime, setCreatetime)
    RECORD_FIELD(OptionalText, Picture, setPicture)
};
