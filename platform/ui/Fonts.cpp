#include "platform/ui/Fonts.h"

#include "platform/ui/Label.h"

#include "platform/foundation/ShippedFiles.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QStringList>

#include <cmath>
#include <cstdlib>
#include <mutex>

#include <fontconfig/fontconfig.h>

namespace platform {

namespace {

// Installed by the project's set-up script: Liberation Sans (fonts-liberation2) has the
// widths of Arial and Helvetica; DejaVu Sans ExtraLight (fonts-dejavu-extra) is the
// ultra-light face; WenQuanYi Micro Hei (fonts-wqy-microhei) draws Chinese.
const QString kSans = QStringLiteral("Liberation Sans");
const QString kUltraLight = QStringLiteral("DejaVu Sans");
const QString kChinese = QStringLiteral("WenQuanYi Micro Hei");

struct Face
{
    const char *name;
    FontWeight weight;
};

// The phone's names, by weight.
constexpr Face kTable[] = {
    {"Helvetica", FontWeight::Regular},
    {"Helvetica-Bold", FontWeight::Bold},
    {"HelveticaNeue", FontWeight::Regular},
    {"HelveticaNeue-Bold", FontWeight::Bold},
    {"HelveticaNeue-UltraLight", FontWeight::UltraLight},
    {"HelveticaNeue-Thin", FontWeight::UltraLight},
    {"Arial", FontWeight::Regular},
    {"ArialMT", FontWeight::Regular},
    {"Arial-BoldMT", FontWeight::Bold},
    {".SFUIText-Regular", FontWeight::Regular},
};

QStringList familiesFor(FontWeight weight)
{
    return {weight == FontWeight::UltraLight ? kUltraLight : kSans, kChinese};
}

QFont make(qreal size, FontWeight weight)
{
    QFont f;
    f.setFamilies(familiesFor(weight));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(std::max(1, int(std::lround(size))));
    switch (weight) {
    case FontWeight::UltraLight:
        f.setWeight(QFont::ExtraLight);
        break;
    case FontWeight::Regular:
        f.setWeight(QFont::Normal);
        break;
    case FontWeight::Bold:
        f.setWeight(QFont::Bold);
        break;
    }
    return f;
}

} // namespace

void installFontTable()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (const Face &face : kTable)
            QFont::insertSubstitutions(QString::fromLatin1(face.name), familiesFor(face.weight));
    });
}

void installSystemFontAsDefault()
{
    // Without it, text with no font of its own (the status bar, the pop-ups, what a line edit
    // lays out before it is given its font) would load Qt's default face as well, and look for
    // Chinese glyphs through that face's fallbacks.
    QFont standard = QGuiApplication::font();
    standard.setFamilies(familiesFor(FontWeight::Regular));
    standard.setStyleHint(QFont::SansSerif);
    QGuiApplication::setFont(standard);
}

QString useApplicationFontConfiguration()
{
    if (qEnvironmentVariableIsSet("FONTCONFIG_FILE"))
        return {};
    for (const QString &path : shippedFileCandidates(QStringLiteral(CORVANTA_FONT_CONFIG_NAME),
                                                     QStringLiteral(CORVANTA_FONT_CONFIG_FALLBACK))) {
        if (QFileInfo(path).isFile()) {
            ::setenv("FONTCONFIG_FILE", QFile::encodeName(path).constData(), 1);
            return path;
        }
    }
    return {};
}

bool loadFontConfiguration()
{
    FcConfig *config = FcConfigCreate();
    if (!config)
        return false;
    // A null name is what fontconfig's own start reads: FONTCONFIG_FILE, else its default file.
    bool loaded = FcConfigParseAndLoad(config, nullptr, FcTrue);
    if (loaded) {
        // Fontconfig's own start adds a default cache folder to a configuration without one (and
        // says so); such a configuration is left to it.
        FcStrList *cacheDirs = FcConfigGetCacheDirs(config);
        loaded = cacheDirs && FcStrListNext(cacheDirs);
        if (cacheDirs)
            FcStrListDone(cacheDirs);
    }
    loaded = loaded && FcConfigBuildFonts(config) && FcConfigSetCurrent(config);
    FcConfigDestroy(config); // the current configuration holds a reference of its own
    return loaded;
}

QFont fontWithName(const QString &name, qreal size)
{
    installFontTable();
    for (const Face &face : kTable) {
        if (name == QLatin1String(face.name))
            return make(size, face.weight);
    }
    return make(size, FontWeight::Regular);
}

QFont systemFontOfWeight(qreal size, FontWeight weight)
{
    return make(size, weight);
}

QFont systemFont(qreal size, bool bold)
{
    return make(size, bold ? FontWeight::Bold : FontWeight::Regular);
}

} // namespace platform
