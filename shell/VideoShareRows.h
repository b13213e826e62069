#pragma once

#include "components/share/ShareKit.h"

#include <QList>
#include <QStringList>

#include <optional>

// The rows of the landscape share panel and the share target of each, fixed by the feature
// switch: off, Sina Weibo, WeChat chat and WeChat Moments; on, Sina Weibo, QQ, QQ Zone, WeChat
// chat and WeChat Moments. A screen that opens the panel hands it the labels and pictures and
// maps a picked row to its target with the same rows.
struct VideoShareRows
{
    QStringList dataArray; // the row labels
    QStringList imgs; // the image names, parallel to the labels
    QList<components::ShareTarget> targets;

    static VideoShareRows forSwitch(bool switchOn);
    // The rows for the switch as it is stored now.
    static VideoShareRows current();
    // The target of a row, none when the row is outside the list.
    std::optional<components::ShareTarget> targetAt(int row) const;
};
