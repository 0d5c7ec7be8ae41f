#pragma once

#include <QString>

class TKVBClientDataSet;

// The clients of an investors' requisites file, read from the client
// dataset's XML data packet: the fields' names, types and widths
// (METADATA/FIELDS/FIELD), then one record per ROW of ROWDATA, each value an
// attribute named like its field. The records land in an in-memory dataset
// whose fields carry those names, so that the import can edit a record (a
// client's Type) as it goes.
//
// Only the XML form is read: the binary form of such files has no public
// description. A file that is not a data packet, or whose fields or values
// cannot be read, raises Exception saying what is wrong before the dataset
// is touched.
void LoadDataPacket(const QString& fileName, TKVBClientDataSet& target);
