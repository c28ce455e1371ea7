#pragma once

#include <QString>

// The key of a region (mst_wilayah.kode_wilayah and the references to it: mst_kode_wilayah,
// mst_sekolah.kode_wilayah) as every download writes it: the server's text without the blanks that pad it
// to its column width, cut to its first 6 characters. The registration and the full synchronisation must
// agree on it, or the same district gets two rows.
inline constexpr int RegionCodeLength = 6;

inline QString regionCodeKey(const QString& serverText)
{
    return serverText.trimmed().left(RegionCodeLength);
}
