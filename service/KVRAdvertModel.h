#pragma once

#include "service/RecordField.h"
#include "service/ReplyValue.h"

// An ad record (four texts, no fill operation).
class KVRAdvertModel
{
public:
    KVR_RECORD_FIELD(OptionalText, Title, setTitle)
    KVR_RECORD_FIELD(OptionalText, Id, setId)
    KVR_RECORD_FIELD(OptionalText, Createtime, setCreatetime)
    KVR_RECORD_FIELD(OptionalText, Picture, setPicture)
};
