/*
 * Reads loosely typed values, from parsed JSON replies and from QVariant values, as text, boolean
 * or 64-bit integer, with the same rules for both sources. Whole numbers print without a fraction,
 * and other numbers print in their shortest form. The boolean and integer readings of a text scan
 * its start by hand, so anything after the part they need is ignored. The key helpers look up one
 * entry of an object and read it in place.
 */
#include "service/ReplyValue.h"

#include <cmath>
#include <limits>

namespace ReplyValue {

namespace {

// Whole numbers below 9.2e18 in magnitude print as integers, so 3.0 gives "3"; the bound keeps the
// cast inside qint64, whose limit is about 9.22e18. Everything else, including NaN and infinities,
// takes the shortest form, so 0.1 gives "0.1".
QString numberText(double number)
{
    if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 9.2e18)
        return QString::number(static_cast<qint64>(number));
    return QString::number(number, 'g', QLocale::FloatingPointShortest);
}

// Clamps rather than casting a double outside qint64's range, a conversion the language leaves
// undefined; NaN gives 0. For example, -3.9 gives -3 and 1e19 gives the maximum.
qint64 truncated(double number)
{
    if (std::isnan(number))
        return 0;
    if (number >= 9.2e18)
        return std::numeric_limits<qint64>::max();
    if (number <= -9.2e18)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(number);
}

// Bool, character and string types are not numbers here, so the callers handle them in their own
// branches.
bool isNumberType(int typeId)
{
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

} // namespace

OptionalText text(const QJsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isDouble()) {
        // The minimum serves as a marker that the double is not a whole qint64, so a value such as
        // 2.5 goes to numberText.
        const qint64 integer = value.toInteger(std::numeric_limits<qint64>::min());
        if (integer != std::numeric_limits<qint64>::min())
            return QString::number(integer);
        return numberText(value.toDouble());
    }
    return std::nullopt;
}

OptionalText text(const QVariant &value)
{
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    // Floating values use numberText, so a whole float prints the same way from either source.
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return numberText(value.toDouble());
    if (isNumberType(value.typeId()))
        return value.toString();
    return std::nullopt;
}

// Traces: " -007" skips the space, the sign and the zeros, then reaches '7' and is true. "000"
// runs out of characters and is false. "no" is false.
bool textBoolValue(const QString &text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text.at(i).isSpace())
        ++i;
    if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        ++i;
    while (i < n && text.at(i) == QLatin1Char('0'))
        ++i;
    if (i >= n)
        return false;
    const QChar c = text.at(i);
    return c == QLatin1Char('Y') || c == QLatin1Char('y') || c == QLatin1Char('T') || c == QLatin1Char('t')
        || (c >= QLatin1Char('1') && c <= QLatin1Char('9'));
}

bool boolValue(const QJsonValue &value)
{
    if (value.isBool())
        return value.toBool();
    // Any nonzero number is true, so 0.5 is true.
    if (value.isDouble())
        return value.toDouble() != 0;
    if (value.isString())
        return textBoolValue(value.toString());
    return false;
}

bool boolValue(const QVariant &value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (isNumberType(value.typeId()))
        return value.toDouble() != 0;
    if (value.typeId() == QMetaType::QString)
        return textBoolValue(value.toString());
    return false;
}

// Accumulates leading digits and stops at the first character that is not a digit. For example, "
// -42px" gives -42.
qint64 textIntegerValue(const QString &text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < n && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-'))) {
        negative = text.at(i) == QLatin1Char('-');
        ++i;
    }
    qint64 result = 0;
    constexpr qint64 limit = std::numeric_limits<qint64>::max() / 10;
    for (; i < n && text.at(i) >= QLatin1Char('0') && text.at(i) <= QLatin1Char('9'); ++i) {
        const int digit = text.at(i).unicode() - '0';
        // Checked before multiplying: a result above max/10, or equal to it with a digit above 7,
        // would pass the maximum, so the reading clamps. "-9223372036854775808" reaches the limit
        // with digit 8 and returns exactly the minimum.
        if (result > limit || (result == limit && digit > 7))
            return negative ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
        result = result * 10 + digit;
    }
    return negative ? -result : result;
}

qint64 integerValue(const QJsonValue &value)
{
    if (value.isDouble())
        return truncated(value.toDouble());
    if (value.isString())
        return textIntegerValue(value.toString());
    if (value.isBool())
        return value.toBool() ? 1 : 0;
    return 0;
}

qint64 integerValue(const QVariant &value)
{
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
        return truncated(value.toDouble());
    if (isNumberType(value.typeId()))
        return value.toLongLong();
    if (value.typeId() == QMetaType::QString)
        return textIntegerValue(value.toString());
    if (value.typeId() == QMetaType::Bool)
        return value.toBool() ? 1 : 0;
    return 0;
}

OptionalText textOf(const QJsonValueConstRef &value)
{
    // Read in place: a list reply reads thousands of these, and a copied value costs a
    // reference count on the whole parsed reply each time.
    if (value.isString())
        return value.toString();
    return text(QJsonValue(value));
}

OptionalText textAt(const QJsonObject &dict, const char *key)
{
    const auto found = dict.constFind(QLatin1String(key));
    if (found == dict.constEnd())
        return std::nullopt;
    return textOf(*found);
}

QJsonObject objectAt(const QJsonObject &dict, const char *key)
{
    return dict.value(QLatin1String(key)).toObject();
}

QJsonArray listAt(const QJsonObject &dict, const char *key)
{
    return dict.value(QLatin1String(key)).toArray();
}

} // namespace ReplyValue
