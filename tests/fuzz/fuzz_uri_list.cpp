// The URI list file behind the play-URI dialog: raw file bytes through the
// loader, the combo box's model (in blocks, every role) and the log form of
// each line, as the dialog uses them.
#include "UlvoDialogText.h"
#include "UlvoFuzzSupport.h"
#include "UlvoUriListFile.h"
#include "UlvoUriListModel.h"

#include <QBuffer>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    UlvoFuzzSupport::silenceLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QByteArray content = UlvoFuzzSupport::bytes(data, size);
    QBuffer buffer(&content);
    buffer.open(QIODevice::ReadOnly | QIODevice::Text);
    const QStringList lines = UlvoUriListFile::readLines(&buffer);

    UlvoUriListModel model;
    model.appendLines(lines);
    while (model.canFetchMore(QModelIndex()))
        model.fetchMore(QModelIndex());
    if (model.rowCount() != lines.size())
        UlvoFuzzSupport::fail("rows offered differ from lines read");
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row);
        const QString shown = model.data(index, Qt::DisplayRole).toString();
        const QString whole = model.data(index, UlvoUriListModel::UriRole).toString();
        if (whole != lines.at(row))
            UlvoFuzzSupport::fail("a line changed on its way through the model", whole);
        if (shown.size() > UlvoDialogText::MaximumDisplayLength + 1)
            UlvoFuzzSupport::fail("display text not bounded");
        UlvoDialogText::forLog(whole);
    }
    if (model.rowCount() > 1)
        model.removeRows(1, 1);
    model.removeRows(0, model.rowCount());
    if (model.rowCount() != 0 || model.lineCount() != 0)
        UlvoFuzzSupport::fail("removing every row left lines behind");
    return 0;
}
