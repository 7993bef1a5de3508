#pragma once

#include <QString>

// The media index's form of a location: a local path or file: URL becomes a
// fully encoded file URL, exactly as QUrl::fromLocalFile(path)
// .toString(QUrl::FullyEncoded) gives it; other URLs stay as they are.
//
// The indexer needs this form for every file it walks, and QUrl's parse and
// rebuild cost several microseconds a path, more than the file's stat. Plain
// absolute paths and file:/// URLs are therefore encoded directly, with the
// set of characters QUrl leaves as they are learnt from QUrl itself once per
// process (and checked against it on a sample); anything else goes through
// QUrl. A file:/// URL already in this form (the index's own URIs, handed
// back to it) is recognised by one pass over it and kept. Thread-safe.
class UlvoFileUri
{
public:
    static QString canonical(const QString& location);
    // The decoded last segment of a URI's path ("01 Alpha.ogg" for
    // "file:///music/01%20Alpha.ogg"); empty for one that ends in '/'.
    static QString fileName(const QString& uri);

private:
    static QString throughQUrl(const QString& location);
    static bool encodeLocalPath(const QString& path, QString* uri);
    static bool isCanonicalFileUrl(const QString& location);
};
