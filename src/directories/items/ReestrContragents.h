#pragma once

#include "directories/items/Plugin.h"

#include <QString>
#include <QStringList>

class TDataSet;

// The schema types of a counterparty's account ("Для документов"), in the
// order of the choice: "PARTAD" "Не для паев", "PARTAD_RCI" "Для паев",
// "FORALL" "Для всех".
const QStringList& ContragentSchemaTypes();
const QStringList& ContragentSchemaCaptions();
// The item of a stored schema type compared in upper case; -1 for an empty or
// unknown one.
int ContragentSchemaTypeIndex(const QString& storedSchemaType);
// The schema type to write for an item; empty for none.
QString ContragentSchemaTypeOfIndex(int index);

// The characters a postcode may hold.
extern const QString sContragentPostcodeChars;
// Whether a key typed into the postcode is taken: control keys always, others
// only when among the postcode characters.
bool ContragentPostcodeKeyAllowed(QChar key);
// Whether a postcode holds only the postcode characters.
bool ContragentPostcodeValid(const QString& postcode);
extern const QString sContragentPostcodeError;
extern const QString sContragentCodeMissing;

// What the counterparty type decides in the editor: a natural person's row
// being inserted gets document type "21" when it has none, and the OGRN is
// read-only and cleared (while editing) for a natural person.
struct TContragentTypeRule
{
    bool ogrnReadOnly = false;
    bool clearOgrn = false;
    QString documTypeForNewRow; // empty: leave it
};
TContragentTypeRule ContragentTypeRule(const QString& fOrP, bool editing, bool inserting,
                                       const QString& currentDocumType);

// Writes the counterparties with their registration documents and accounts
// (the detail rows are matched by contragent_id) as the XML file of the
// directory, replacing an existing file. Texts are right-trimmed, dates
// written "YYYY-MM-DD", and empty elements (an absent value, an empty date)
// left out; the party identifiers are not exported.
void WriteContragentsXML(TDataSet& contragents, TDataSet& regDocs, TDataSet& accounts, const QString& fileName);
