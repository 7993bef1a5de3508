/*
 * Copies four text tags of a GStreamer tag list into a map of metadata keys, each with its values
 * in the list's order.
 */
#include "UlvoGstTags.h"

QMap<QString, QList<QVariant>> UlvoGstTags::toMetadata(const GstTagList* tags)
{
    static const struct
    {
        const char* key;
        const char* tag;
    } names[] = {
        { "title", GST_TAG_TITLE },
        { "artist", GST_TAG_ARTIST },
        { "album", GST_TAG_ALBUM },
        { "genre", GST_TAG_GENRE },
    };
    QMap<QString, QList<QVariant>> metadata;
    for (const auto& name : names) {
        const QList<QVariant> values = strings(tags, name.tag);
        // A tag without usable values gets no key, so the map holds no empty lists.
        if (!values.isEmpty())
            metadata.insert(QString::fromLatin1(name.key), values);
    }
    return metadata;
}

QList<QVariant> UlvoGstTags::strings(const GstTagList* tags, const char* tag)
{
    QList<QVariant> values;
    const guint count = gst_tag_list_get_tag_size(tags, tag);
    for (guint i = 0; i < count; ++i) {
        const gchar* value = nullptr;
        // The peeked string still belongs to the tag list; fromUtf8 copies it.
        if (gst_tag_list_peek_string_index(tags, tag, i, &value) && value && *value)
            values.append(QString::fromUtf8(value));
    }
    return values;
}
