#pragma once

#include <QElapsedTimer>

#include <cstdio>

// Progress of an indexing run on a terminal: one line, rewritten in place at
// most ten times a second, with files done of total and the rate. Silent when
// the output is not a terminal, so logs and pipes get only the summary.
class UlvoIndexProgress
{
public:
    explicit UlvoIndexProgress(FILE* out);

    void update(int done, int total);
    // Ends the progress line, if one was drawn.
    void finish();

private:
    void draw(int done, int total);

    FILE* m_out;
    bool m_interactive;
    bool m_drawn;
    QElapsedTimer m_clock;
    qint64 m_lastDraw;
};
