// First: GIO's headers use "signals" as a member name, which Qt's headers
// turn into a keyword.
#include <totem-pl-parser.h>

#include "UlvoGstPlaylistParser.h"
#include "UlvoPlaylistFileCheck.h"

#include <QUuid>

namespace {
void onEntryParsed(TotemPlParser*, const gchar* uri, GHashTable* metadata, gpointer data)
{
    auto* entries = static_cast<QList<QPair<QByteArray, QString>>*>(data);
    const auto* title =
        static_cast<const gchar*>(g_hash_table_lookup(metadata, TOTEM_PL_PARSER_FIELD_TITLE));
    entries->append({ QByteArray(uri), QString::fromUtf8(title ? title : "") });
}
}

UlvoGstPlaylistParser::Result UlvoGstPlaylistParser::parse(const QUrl& file, const QUrl& base,
                                                           const QUrl& shownAs)
{
    Result result;
    const QString name = shownAs.toDisplayString();
    if (file.isLocalFile() && !UlvoPlaylistFileCheck::safeToParse(file.toLocalFile())) {
        result.error = UlvoError(UlvoError::PlaylistFileUnreadable,
                                 QStringLiteral("Malformed playlist file: %1").arg(name));
        return result;
    }
    QList<QPair<QByteArray, QString>> parsed;
    TotemPlParser* parser = totem_pl_parser_new();
    g_object_set(parser, "recurse", FALSE, nullptr);
    g_signal_connect(parser, "entry-parsed", G_CALLBACK(onEntryParsed), &parsed);
    const QByteArray fileUri = file.toEncoded();
    const QByteArray baseUri = base.toEncoded();
    const TotemPlParserResult outcome = base.isEmpty()
        ? totem_pl_parser_parse(parser, fileUri.constData(), FALSE)
        : totem_pl_parser_parse_with_base(parser, fileUri.constData(), baseUri.constData(),
                                          FALSE);
    g_object_unref(parser);

    if (outcome == TOTEM_PL_PARSER_RESULT_UNHANDLED) {
        result.error = UlvoError(UlvoError::PlaylistFileUnreadable,
                                 QStringLiteral("Not a playlist file: %1").arg(name));
    } else if (outcome != TOTEM_PL_PARSER_RESULT_SUCCESS) {
        result.error = UlvoError(UlvoError::PlaylistFileUnreadable,
                                 QStringLiteral("Cannot read the playlist file %1").arg(name));
    } else if (parsed.isEmpty()) {
        result.error = UlvoError(UlvoError::PlaylistFileEmpty,
                                 QStringLiteral("The playlist file %1 lists nothing").arg(name));
    }
    for (const auto& item : parsed) {
        QUrl uri = QUrl::fromEncoded(item.first);
        // M3U lines may be bare paths, which the parser passes on unchanged.
        if (uri.scheme().isEmpty() && item.first.startsWith('/'))
            uri = QUrl::fromLocalFile(QString::fromLocal8Bit(item.first));
        result.entries.append(
            UlvoContent(QUuid::createUuid().toString(QUuid::WithoutBraces), uri, item.second));
    }
    return result;
}
