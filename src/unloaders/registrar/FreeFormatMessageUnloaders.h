#pragma once

#include "unloaders/registrar/CustomReestrDocUnloader.h"

// The registrar's free-format message (FREE_FORMAT_MESSAGE_V02): a transit
// document of one row of pg_free_format_message with the registrar's
// registration documents, phones and e-mail addresses, the issuers it
// concerns, and its attachments, which travel inside the file as base64 and
// are kept in the document file store (relation "TRNZT_FILE"). Every format
// version writes and reads the same elements; a version's class only names
// its version.
class TReestr20vFCDR_12_01Unloader : public TCustomReestrDocUnloader
{
public:
    explicit TReestr20vFCDR_12_01Unloader(const TUnloaderRegistration& registration);

    // The body row, the detail rows under new ids and new copies of the
    // attachments linked to the destination's document.
    void CopyBody(int sourceId, int destinationId) override;

    // The attachment's name as given in a message reduced to a bare file
    // name: folders, drive letters, "." and ".." and control characters go.
    // Empty when nothing is left.
    static QString BareAttachmentName(const QString& name);

protected:
    void SaveBody() override;
    void LoadBody() override;

private:
    void SaveMessageType(xmlNodePtr root);
    void SaveDocLink(xmlNodePtr root);
    void SaveRegistrar(xmlNodePtr root);
    void SaveIssuers(xmlNodePtr root);
    void SaveAccountDtls(xmlNodePtr root);
    void SaveAccountHolder(xmlNodePtr root);
    void SaveText(xmlNodePtr root);
    void SaveFiles(xmlNodePtr root);

    void LoadMainFields(xmlNodePtr root);
    void LoadRegistrarRegDetails(xmlNodePtr root);
    void LoadContacts(xmlNodePtr root);
    void LoadIssuers(xmlNodePtr root);
    void LoadFiles(xmlNodePtr root);

    void CopyAttachedFiles(int sourceId, int destinationId);
};

class TReestr20vFCDR_12_02Unloader : public TReestr20vFCDR_12_01Unloader
{
public:
    explicit TReestr20vFCDR_12_02Unloader(const TUnloaderRegistration& registration);
};

class TReestr20vFCDR_13_01Unloader : public TReestr20vFCDR_12_02Unloader
{
public:
    explicit TReestr20vFCDR_13_01Unloader(const TUnloaderRegistration& registration);
};

class TReestr20vFCDR_17_02Unloader : public TReestr20vFCDR_13_01Unloader
{
public:
    explicit TReestr20vFCDR_17_02Unloader(const TUnloaderRegistration& registration);
};
