#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

#include <gst/gst.h>

// The tags of a stream under the metadata keys renderers report ("title",
// "artist", "album", "genre"); every value of a multi-valued tag is kept.
class UlvoGstTags
{
public:
    static QMap<QString, QList<QVariant>> toMetadata(const GstTagList* tags);

private:
    static QList<QVariant> strings(const GstTagList* tags, const char* tag);
};
