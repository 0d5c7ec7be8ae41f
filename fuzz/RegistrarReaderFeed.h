#pragma once

// One input through one of the registrar document readers, on the calling
// thread's database: the fuzz target and the replay of its corpus (a database
// test) share it. The first byte picks the reader among those the unloader
// registry builds; the rest is the file it reads into a new transit document
// of that reader's descriptor. Everything it writes is rolled back.
//
// A file the reader refuses raises Exception, which is taken here; anything
// else escaping, a crash or a hang is a finding.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace fuzz {

// The class names of the readers, in the order the first byte picks them.
QStringList RegistrarReaders();

// Feeds the input; the file is written at the path given. Returns the reader's
// refusal, empty when it read the file.
QString FeedRegistrarReader(const QByteArray& input, const QString& file);

} // namespace fuzz
