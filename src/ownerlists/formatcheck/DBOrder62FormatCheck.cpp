// The owner list's side of its format's field rules: the rules of its
// corporate action's latest advice, and the fields they leave unused emptied
// in the current shareholder. Here rather than in the model's library: the
// rules are checks of the editing framework.
#include "ownerlists/model/DBOrder62.h"

#include "core/data/KVBClientDataSet.h"
#include "documents/reference/CorpActionAdvice.h"
#include "ownerlists/formatcheck/ShareholderErrorMessages.h"
#include "ownerlists/formatcheck/XMLOrder62FormatCheck.h"

TXMLOrder62FormatCheck& TDBOrder62::FormatCheck()
{
    if (!FFormatCheck)
        FFormatCheck = std::make_shared<TXMLOrder62FormatCheck>();
    const int corpActionDocId = CorpActionDocId();
    FFormatCheck->InitializeOrder62Format(corpActionDocId > 0 ? GetCorpActionAdviceDocId(corpActionDocId) : -1);
    return *FFormatCheck;
}

bool TDBOrder62::ClearDisabledFieldListShareholder()
{
    TKVBADOClientDataSet& holders = tblShareholders();
    if (holders.IsEmpty())
        return false;
    QStringList disabled;
    FormatCheck().GetDisabledFieldListShareholder(holders, disabled);
    QList<TField*> filled;
    for (const QString& name : disabled)
        if (TField* field = holders.FindField(name); field && !field->IsNull() && !field->AsString().isEmpty())
            filled << field;
    if (filled.isEmpty())
        return false;
    const bool ownEdit = holders.State() == dsBrowse;
    if (ownEdit)
        holders.Edit();
    for (TField* field : filled)
        field->Clear();
    if (ownEdit)
        holders.Post();
    return true;
}

void TDBOrder62::PrepareShareholderErorrMessages()
{
    PutShareholderErrorMessages();
}

void TDBOrder62::SetDefaultErrorMessage()
{
    PutDefaultErrorMessages();
}
