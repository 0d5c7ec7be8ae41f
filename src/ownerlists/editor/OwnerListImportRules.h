#pragma once

#include "documents/codes/PartadUtilBase.h"
#include "ownerlists/model/Order62Kinds.h"

#include <QString>

// What "Импорт списка" of the owner-list editor decides before it loads
// anything: the files offered, how a file is read, which registrar files are
// accepted, and how a registrar file is merged into the open list.

// The open dialog's filter: DBF files for an order 62, XML or DBF files for
// a registrar's list.
QString ImportFilter(TRegisterListType listType);

// The message shown before an order 62's import, and its details.
QString ImportIntroText(bool hasShareholders);
QString ImportDetailsText();

// How a chosen file is read.
enum TImportRoute {
    irDbf,           // the DBF import wizard
    irReestr08Xml,   // a registrar's or an order 62's XML file merged into a registrar's list
    irO62XmlRefused  // an order 62 takes no XML file
};
// ".dbf" in any case goes to the wizard; anything else is XML.
TImportRoute ImportRoute(TRegisterListType listType, const QString& fileName);

// The registrar file versions the merge reads.
bool AcceptedRegistrarFileVersion(TPARTADVersion version);

// The header is only offered from the file when the issuer code or the record
// date is still empty.
bool AsksToFillHeader(const QString& issuerCode, const QString& recordDate);

// The switches of a merge: the header is kept unless the user chose to fill
// it; the rests are loaded when the header is filled, else only into a list
// without rests.
struct TMergeSwitches
{
    bool keepHeader = true;
    bool loadRests = false;
};
TMergeSwitches MergeSwitches(bool fillHeader, bool hasRests);

extern const QString kNoRecordDateText;
extern const QString kWrongXmlFormatText;
extern const QString kNoUnloaderText;
extern const QString kFillHeaderQuestion;
extern const QString kDeletedNotLoadedText;
extern const QString kO62XmlRefusedText;
extern const QString kImportDialogTitle;
