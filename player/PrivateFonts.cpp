#include "player/PrivateFonts.h"

#include "player/CarriedFiles.h"
#include "player/FeatureOptions.h"
#include "player/WorkFolder.h"

#include <QFile>
#include <fontconfig/fontconfig.h>

namespace ff::player {

PrivateFonts::~PrivateFonts()
{
    if (!m_installed.isEmpty())
        FcConfigAppFontClear(nullptr);
}

void PrivateFonts::install(PackageReader& reader, WorkFolder& work, const QStringList& fileNames)
{
    for (const QString& name : fileNames) {
        const QString relative = kFontFolder + QLatin1Char('/') + name;
        if (!ExtractEntry(reader, kFontFolder + QLatin1Char('\\') + name, work, relative))
            continue;
        const auto path = work.resolve(relative);
        const QByteArray file = QFile::encodeName(*path);
        if (FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(file.constData())))
            m_installed << name;
    }
}

} // namespace ff::player
