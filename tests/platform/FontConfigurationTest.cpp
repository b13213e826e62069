// The application's font configuration: the system's fonts and rules, and faces that the system
// configures unhinted drawn with no hinting, where Qt would otherwise autohint them.

#include "platform/ui/Fonts.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <fontconfig/fontconfig.h>

#include <cstdlib>
#include <string>

namespace {

struct Rendering
{
    std::string file;
    bool hinting = true;
    int hintStyle = -1;
};

Rendering renderingOf(FcConfig *config, const char *family, double pixelSize)
{
    FcPattern *pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8 *>(family));
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, pixelSize);
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result;
    FcPattern *match = FcFontMatch(config, pattern, &result);
    Rendering out;
    if (match) {
        FcChar8 *file = nullptr;
        if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
            out.file = reinterpret_cast<const char *>(file);
        FcBool hinting = FcTrue;
        if (FcPatternGetBool(match, FC_HINTING, 0, &hinting) == FcResultMatch)
            out.hinting = hinting;
        FcPatternGetInteger(match, FC_HINT_STYLE, 0, &out.hintStyle);
        FcPatternDestroy(match);
    }
    FcPatternDestroy(pattern);
    return out;
}

TEST(FontConfiguration, KeepsTheSystemsFontsAndDrawsUnhintedFacesWithoutHinting)
{
    FcConfig *application = FcConfigCreate();
    ASSERT_TRUE(FcConfigParseAndLoad(application, reinterpret_cast<const FcChar8 *>(CORVANTA_FONT_CONFIG), FcTrue));
    ASSERT_TRUE(FcConfigBuildFonts(application));
    FcConfig *system = FcInitLoadConfigAndFonts();
    ASSERT_NE(system, nullptr);

    // The Chinese face's own package configures it unhinted; the Latin faces are hinted.
    int unhinted = 0;
    for (const char *family : {"WenQuanYi Micro Hei", "Liberation Sans", "DejaVu Sans", "sans-serif"}) {
        for (double size : {12.0, 17.0}) {
            SCOPED_TRACE(std::string(family) + " " + std::to_string(size));
            const Rendering before = renderingOf(system, family, size);
            const Rendering after = renderingOf(application, family, size);
            EXPECT_EQ(after.file, before.file);
            EXPECT_EQ(after.hinting, before.hinting);
            if (before.hinting) {
                EXPECT_EQ(after.hintStyle, before.hintStyle);
            } else {
                ++unhinted;
                EXPECT_EQ(after.hintStyle, FC_HINT_NONE);
            }
        }
    }
    EXPECT_GT(unhinted, 0) << "no installed face is configured unhinted";
    FcConfigDestroy(system);
    FcConfigDestroy(application);
}

int fontCount(FcConfig *config)
{
    const FcFontSet *fonts = FcConfigGetFonts(config, FcSetSystem);
    return fonts ? fonts->nfont : 0;
}

// Sets an environment variable for the life of the object.
class Environment
{
public:
    Environment(const char *name, const QByteArray &value)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    {
        qputenv(name, value);
    }
    ~Environment()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char *m_name;
    bool m_had;
    QByteArray m_old;
};

TEST(FontConfiguration, LoadedAheadItIsWhatFontconfigWouldLoadItself)
{
    ASSERT_TRUE(platform::loadFontConfiguration());
    FcConfig *loaded = FcConfigReference(nullptr);
    FcConfig *own = FcInitLoadConfigAndFonts();
    ASSERT_NE(own, nullptr);
    EXPECT_GT(fontCount(loaded), 0);
    EXPECT_EQ(fontCount(loaded), fontCount(own));
    for (const char *family : {"WenQuanYi Micro Hei", "Liberation Sans", "sans-serif", "monospace"}) {
        SCOPED_TRACE(family);
        const Rendering expected = renderingOf(own, family, 13.0);
        const Rendering got = renderingOf(loaded, family, 13.0);
        EXPECT_EQ(got.file, expected.file);
        EXPECT_EQ(got.hinting, expected.hinting);
        EXPECT_EQ(got.hintStyle, expected.hintStyle);
    }
    FcConfigDestroy(own);
    FcConfigDestroy(loaded);
}

TEST(FontConfiguration, AConfigurationItCannotUseIsLeftToFontconfig)
{
    QTemporaryDir folder;
    const QString noCache = folder.filePath(QStringLiteral("no-cache.conf"));
    QFile file(noCache);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<?xml version=\"1.0\"?>\n<fontconfig><dir>/usr/share/fonts</dir></fontconfig>\n");
    file.close();

    FcConfig *before = FcConfigReference(nullptr);
    for (const QString &path : {folder.filePath(QStringLiteral("missing.conf")), noCache}) {
        SCOPED_TRACE(path.toStdString());
        const Environment configuration("FONTCONFIG_FILE", QFile::encodeName(path));
        EXPECT_FALSE(platform::loadFontConfiguration());
        FcConfig *current = FcConfigReference(nullptr);
        EXPECT_EQ(current, before) << "the current configuration was replaced";
        FcConfigDestroy(current);
    }
    FcConfigDestroy(before);
}

} // namespace
