#pragma once

#include "UlvoPlaylistBase.h"

#include <QString>

// A model-backed playlist that names the source its items came from.
class UlvoGeneralSourcePlaylist : public UlvoPlaylistBase
{
    Q_OBJECT
public:
    UlvoGeneralSourcePlaylist(const QString& id, const QString& name, const QString& sourceUuid,
                              QObject* parent = nullptr);
    ~UlvoGeneralSourcePlaylist() override;

    QString sourceUuid() const;

private:
    QString m_sourceUuid;
};
