#pragma once

#include "service/CommonTitleFields.h"
#include "service/RecordField.h"
#include "service/ReplyValue.h"

#include <QJsonObject>

#include <memory>

// One title as the service lists it: the title's fields, its share flag and its remark. Records
// are shared between screens (std::shared_ptr), not copied.
class KVRVideoInfoModel : public CommonTitleFields
{
public:
    KVRVideoInfoModel() = default;
    static std::shared_ptr<KVRVideoInfoModel> initWithDict(const QJsonObject &dict);

    // Fills the record from one title object: every text field follows the object (a
    // missing key makes the field absent), CanSave takes the boolean reading, and the
    // category is filled only while VideoType is still unset.
    void setDataVideo(const QJsonObject &dict);
    // A record of its own with the same values; its category record is a copy too, so filling
    // or changing the copy leaves this record as it is.
    std::shared_ptr<KVRVideoInfoModel> copy() const;

    RECORD_FIELD(OptionalText, Share, setShare)
    RECORD_FIELD(OptionalText, Remark, setRemark)
};
