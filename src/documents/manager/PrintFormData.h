#pragma once

#include <QString>
#include <QStringList>

class TXMLDocHelper;

// What an XML print form adds to the document's XML and writes beside it.

// One amount path and the words format of its amount in words.
struct TAmountPath
{
    const char* Path;
    int WordsFormat;
};

// The amount paths of an order type's print form (none for other types).
QList<TAmountPath> OrderAmountPaths(const QString& orderType);
// The amount paths of a transit type's print form (all words format 3).
QStringList TransitAmountPaths(const QString& orderType);
// The amounts in words added to the file for the order or transit type.
void AddOrderAmountsInWords(const QString& fileName, const QString& orderType);
void AddTransitAmountsInWords(const QString& fileName, const QString& orderType);

// The names of the persons and securities that the codes of a 2200, 2201 or
// 2204 document stand for, and the date of a 2201's second part.
void AddPrintNames(TXMLDocHelper& xml, const QString& orderType);
// The dictionaries of the schema type and version (all when both are empty),
// one element "dict" per dictionary with its items, written to the file.
void WriteDictsXML(const QString& fileName, const QString& schemaType, const QString& version);
// The newest covering letter of the transit document written to the file with
// the names of its sides and signers; False (nothing written) without one.
bool WriteCoveringLetterXML(int docId, const QString& fileName);
