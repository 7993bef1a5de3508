#pragma once

#include "UlvoPlaylistFile_p.h"

// PLS: "[playlist]", then "FileN=", "TitleN=", "LengthN=" in any case and
// any order; entries play in the order of N. Framework-internal.
class UlvoPlsParser
{
public:
    static UlvoPlaylistFile::Result parse(const QString& text, const QUrl& base);
};
