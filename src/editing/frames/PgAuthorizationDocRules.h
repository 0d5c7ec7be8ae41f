#pragma once

#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

class TKVBQuery;

// What the registered person block of a registrar's transit document decides
// without a window: its caption, the particulars a person kind has not, when
// the name is required, and the statements that read the person's documents
// and take a counterparty over (all with bound values).

// The block's caption by its legal-entity and natural-person codes: the
// person transferring the securities ("IDJL1"/"IDIL1") or the one receiving
// them ("IDJL2"/"IDIL2"); empty for any other block.
QString PersonBlockCaption(const QString& jrdlCode, const QString& indlCode);

// The particulars (field, caption) a person kind has not: they are disabled.
std::vector<std::pair<QString, QString>> PersonKindDisabledFields(bool legalEntity);
// Every particular whose check the person kind decides.
QStringList PersonKindRuledFields();

// The particulars of the block and its address, as the name rule reads them.
struct TPersonBlockValues
{
    QString inn, okpo, kpp, okved, nationality, birthday, placeOfBirth, ssn, gender;
    QString country, index, address, kladr;
};
bool PersonBlockIsEmpty(const TPersonBlockValues& values);
// The name is required when the block is not empty or the page requires it.
bool PersonNameRequired(const TPersonBlockValues& values, bool personBlockIsRequired);

// The registered person's documents ("RCI") of a person row, opened.
std::unique_ptr<TKVBQuery> OpenPersonRegDocsRCI(int personDtlId);
// The counterparty's registration documents ("DR") with its OGRN, opened.
std::unique_ptr<TKVBQuery> OpenContragentRegDocs(const QString& personCode);
// The counterparty's kind, INN, country, index, address and name, opened.
std::unique_ptr<TKVBQuery> OpenContragentParticulars(const QString& personCode);
