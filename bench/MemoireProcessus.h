#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <malloc.h>

// The process's resident memory, as Linux reports it, for benchmarks that measure the memory of one step: reset
// the peak, note the resident size, run the step, then read the peak. Sizes in bytes; 0 when unknown.
namespace MemoireProcessus {

using namespace Qt::Literals::StringLiterals;

// One field of /proc/self/status ("VmRSS", "VmHWM"), given there in KiB.
inline double Champ(const char *nom)
{
    QFile statut(u"/proc/self/status"_s);
    if (!statut.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray prefixe = QByteArray(nom) + ':';
    for (const QByteArray &ligne : statut.readAll().split('\n')) {
        if (ligne.startsWith(prefixe))
            return ligne.mid(prefixe.size()).trimmed().split(' ').value(0).toDouble() * 1024.0;
    }
    return 0;
}

inline double Residente()
{
    return Champ("VmRSS");
}

inline double Pic()
{
    return Champ("VmHWM");
}

// What the allocator has handed out and not yet been given back, in every arena and in its own mappings: memory
// that the program still holds, whether or not the allocator has returned its freed pages to the system.
inline double Allouee()
{
    const struct mallinfo2 infos = mallinfo2();
    return static_cast<double>(infos.uordblks + infos.hblkhd);
}

// Gives the memory that the allocator keeps free back to the system, so that what a step adds shows as resident
// memory rather than reusing what an earlier step left; then brings the peak back to the current resident size
// (Linux 4.0 and later). False when the peak cannot be reset.
inline bool RemettrePicAuNiveauActuel()
{
    malloc_trim(0);
    QFile f(u"/proc/self/clear_refs"_s);
    return f.open(QIODevice::WriteOnly) && f.write("5") == 1;
}

} // namespace MemoireProcessus
