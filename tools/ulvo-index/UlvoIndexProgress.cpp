/*
 * Draws a throttled progress line on a terminal, and nothing when the output is not one.
 */
#include "UlvoIndexProgress.h"

#include <unistd.h>

UlvoIndexProgress::UlvoIndexProgress(FILE* out)
    : m_out(out)
    , m_interactive(isatty(fileno(out)) == 1)
    , m_drawn(false)
    , m_lastDraw(-1000)
{
    m_clock.start();
}

void UlvoIndexProgress::update(int done, int total)
{
    if (!m_interactive)
        return;
    const qint64 now = m_clock.elapsed();
    // The final update is drawn regardless of the time; the start value of -1000 lets the first
    // one through too.
    if (done < total && now - m_lastDraw < 100)
        return;
    m_lastDraw = now;
    draw(done, total);
}

void UlvoIndexProgress::draw(int done, int total)
{
    // At least 1 ms, to avoid dividing by zero; 50 files after 2500 ms give 20.0 files/s.
    const double seconds = qMax<qint64>(1, m_clock.elapsed()) / 1000.0;
    std::fprintf(m_out, "\r\033[K  %d/%d files  %.1f files/s", done, total, done / seconds);
    std::fflush(m_out);
    m_drawn = true;
}

void UlvoIndexProgress::finish()
{
    if (m_drawn) {
        std::fputc('\n', m_out);
        std::fflush(m_out);
        m_drawn = false;
    }
}
