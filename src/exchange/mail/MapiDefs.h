#pragma once

#include <QtGlobal>

// The result codes, property tags and flags of the mail store's objects
// (MAPISession.h, ObjRecU.h). The store keeps the names and published values
// of the mail interface its callers were written for; what each one means over
// IMAP and SMTP is said beside it. Tags marked "no counterpart" are kept so that
// callers compile, and read as absent.

// A call's result: 0 success, negative a failure, positive a warning.
using HRESULT = qint32;

constexpr HRESULT S_OK = 0;
// A failure of the server's answer (IMAP NO or BAD, an SMTP error reply).
constexpr HRESULT MAPI_E_CALL_FAILED = HRESULT(0x80004005);
// The server's connection failed, broke or timed out, or TLS could not be set up.
constexpr HRESULT MAPI_E_NETWORK_ERROR = HRESULT(0x80040115);
// The server refused the account's user name or password.
constexpr HRESULT MAPI_E_LOGON_FAILED = HRESULT(0x80040111);
// A folder, profile or message that is not there.
constexpr HRESULT MAPI_E_NOT_FOUND = HRESULT(0x8004010F);
// A change the store cannot make (a received message is read-only on the server).
constexpr HRESULT MAPI_E_NO_ACCESS = HRESULT(0x80070005);
constexpr HRESULT E_INVALIDARG = HRESULT(0x80070057);
// A step that failed without stopping the call: only logged.
constexpr HRESULT MAPI_W_ERRORS_RETURNED = HRESULT(0x00040380);

// --- property tags ---
constexpr quint32 PR_ENTRYID = 0x0FFF0102;                         // the object's entry id (below)
constexpr quint32 PR_DISPLAY_NAME = 0x3001001E;                    // folder: mailbox name; user: user name; message: subject
constexpr quint32 PR_EMAIL_ADDRESS = 0x3003001E;                   // the account's or recipient's address
constexpr quint32 PR_DEFAULT_STORE = 0x3400000B;                   // no counterpart: the store is always the default one
constexpr quint32 PR_STORE_SUPPORT_MASK = 0x340D0003;              // STORE_* below
constexpr quint32 PR_VALID_FOLDER_MASK = 0x35DF0003;               // FOLDER_*_VALID below, from the mailboxes that exist
constexpr quint32 PR_IPM_OUTBOX_ENTRYID = 0x35E20102;              // the local staging folder
constexpr quint32 PR_IPM_WASTEBASKET_ENTRYID = 0x35E30102;         // the \Trash mailbox or "Trash"
constexpr quint32 PR_IPM_SENTMAIL_ENTRYID = 0x35E40102;            // the \Sent mailbox or "Sent"
constexpr quint32 PR_DEFAULT_PROFILE = 0x3D04000B;                 // the profile named default in the settings store

constexpr quint32 PR_SUBJECT = 0x0037001E;                         // Subject
constexpr quint32 PR_SENT_REPRESENTING_EMAIL_ADDRESS = 0x0065001E; // the address of From
constexpr quint32 PR_MESSAGE_DELIVERY_TIME = 0x0E060040;           // the server's arrival time (INTERNALDATE)
constexpr quint32 PR_CLIENT_SUBMIT_TIME = 0x00390040;              // Date
constexpr quint32 PR_BODY = 0x1000001E;                            // the first text part
constexpr quint32 PR_BODY_HTML = 0x1013001E;                       // no counterpart
constexpr quint32 PR_RTF_COMPRESSED = 0x10090102;                  // no counterpart
constexpr quint32 PR_HASATTACH = 0x0E1B000B;                       // the message has an attachment part
constexpr quint32 PR_MESSAGE_FLAGS = 0x0E070003;                   // MSGFLAG_* below: \Seen is MSGFLAG_READ
constexpr quint32 PR_MESSAGE_CLASS = 0x001A001E;                   // "IPM.Note"
constexpr quint32 PR_REPORT_TEXT = 0x1001001E;                     // no counterpart
constexpr quint32 PR_IMPORTANCE = 0x00170003;                      // Importance: low, normal, high
constexpr quint32 PR_SENDER_EMAIL_ADDRESS = 0x0C1F001E;            // the address of Sender, else of From
constexpr quint32 PR_SENDER_ENTRYID = 0x0C190102;                  // no counterpart: there is no address book
constexpr quint32 PR_SMTP_ADDRESS = 0x39FE001E;                    // the address of Sender, else of From
constexpr quint32 PR_NORMALIZED_SUBJECT = 0x0E1D001E;              // Subject without "Re:", "Fw:", "Fwd:"
constexpr quint32 PR_TRANSPORT_MESSAGE_HEADERS = 0x007D001E;       // the header block as received
constexpr quint32 PR_DELETE_AFTER_SUBMIT = 0x0E01000B;             // kept with the object; a sent message leaves the outbox anyway
constexpr quint32 PR_SENTMAIL_ENTRYID = 0x0E0A0102;                // set: a copy goes to the Sent mailbox on Submit
constexpr quint32 PR_ACCESS_LEVEL = 0x0FF70003;                    // MAPI_MODIFY for a new message, 0 for a received one
constexpr quint32 PR_ADDRTYPE = 0x3002001E;                        // a recipient's address type as given; mail goes by SMTP
constexpr quint32 PR_OBJECT_TYPE = 0x0FFE0003;                     // no counterpart
constexpr quint32 PR_RECIPIENT_TYPE = 0x0C150003;                  // every recipient is To
constexpr quint32 PR_SEND_RICH_INFO = 0x3A40000B;                  // no counterpart
constexpr quint32 PR_PARENT_ENTRYID = 0x0E090102;                  // no counterpart: mailboxes are read flat
constexpr quint32 PR_SUBFOLDERS = 0x360A000B;                      // no counterpart
constexpr quint32 PR_CONTENT_COUNT = 0x36020003;                   // STATUS MESSAGES (the outbox: its staged messages)
constexpr quint32 PR_CONTENT_UNREAD = 0x36030003;                  // STATUS UNSEEN
constexpr quint32 PR_ATTACH_NUM = 0x0E210003;                      // the attachment's place among the message's
constexpr quint32 PR_ATTACH_SIZE = 0x0E200003;                     // the decoded content's size
constexpr quint32 PR_ATTACH_METHOD = 0x37050003;                   // ATTACH_* below, by the MIME part
constexpr quint32 PR_ATTACH_DATA_BIN = 0x37010102;                 // the decoded content
constexpr quint32 PR_ATTACH_DATA_OBJ = 0x3701000D;                 // no counterpart
constexpr quint32 PR_ATTACH_FILENAME = 0x3704001E;                 // the part's file name
constexpr quint32 PR_ATTACH_LONG_FILENAME = 0x3707001E;            // the part's file name
constexpr quint32 PR_ATTACH_PATHNAME = 0x3708001E;                 // the file a new attachment was loaded from
constexpr quint32 PR_ATTACH_LONG_PATHNAME = 0x370D001E;            // the file a new attachment was loaded from
constexpr quint32 PR_RENDERING_POSITION = 0x370B0003;              // no counterpart

// --- flags and values ---
constexpr int FOLDER_IPM_SUBTREE_VALID = 0x1;
constexpr int FOLDER_IPM_INBOX_VALID = 0x2;
constexpr int FOLDER_IPM_OUTBOX_VALID = 0x4;
constexpr int FOLDER_IPM_WASTEBASKET_VALID = 0x8;
constexpr int FOLDER_IPM_SENTMAIL_VALID = 0x10;

constexpr int STORE_ENTRYID_UNIQUE = 0x1;
constexpr int STORE_MODIFY_OK = 0x8;
constexpr int STORE_CREATE_OK = 0x10;
constexpr int STORE_ATTACH_OK = 0x20;
constexpr int STORE_SUBMIT_OK = 0x80;
constexpr int STORE_RESTRICTION_OK = 0x1000;

constexpr int MSGFLAG_READ = 0x1;
constexpr int MSGFLAG_UNSENT = 0x8;
constexpr int MSGFLAG_HASATTACH = 0x10;

constexpr int MAPI_MODIFY = 0x1;
constexpr int MAPI_TO = 1;
constexpr int MAPI_MAILUSER = 6;

// The attach methods: by value a file part, embedded a message/rfc822 part, by
// reference a message/external-body part; the other three have no MIME form.
constexpr int NO_ATTACHMENT = 0;
constexpr int ATTACH_BY_VALUE = 1;
constexpr int ATTACH_BY_REFERENCE = 2;
constexpr int ATTACH_BY_REF_RESOLVE = 3;
constexpr int ATTACH_BY_REF_ONLY = 4;
constexpr int ATTACH_EMBEDDED_MSG = 5;
constexpr int ATTACH_OLE = 6;

// Save and submit flags: accepted and without effect, every change being kept with the object.
constexpr int KEEP_OPEN_READWRITE = 0x2;
constexpr int FORCE_SUBMIT = 0x1;

// The context texts of the store's error reports, one per step. Steps of the
// mail interface that have no counterpart here (address-book entries, one-off
// recipients, streams, sub-folder tables, entry ids opened one by one) have no text.
namespace MAPIContext {
inline const char* const CreateMsgStoreList1 = "CreateMsgStoreList1";   // listing the mailboxes
inline const char* const GetDefaultFolder2 = "GetDefaultFolder2";       // making the Sent mailbox
inline const char* const InBoxNotFound = "InBox folder not found.";     // short form: no INBOX
inline const char* const GetUnreadMessages = "GetUnreadMessages";       // selecting the mailbox
inline const char* const GetUnreadRestrict = "GetUnreadMessages - Table.Restrict"; // searching the unseen
inline const char* const QueryRows = "QueryRows(%1, 0, RowSet)";        // fetching a batch
inline const char* const GetHasAttach = "GetHasAttach";                 // reading the whole message for HasAttach
inline const char* const GetBody = "GetBody";                           // reading the whole message for Body
inline const char* const GetAttaches1 = "GetAttaches1";                 // reading the whole message for its attachments
inline const char* const GetAttaches2 = "GetAttaches2";                 // reading an attachment
inline const char* const SetUnread = "SetUnread";
inline const char* const DeleteMessage = "DeleteMessage";
inline const char* const Submit = "Submit";
inline const char* const Create = "Create";                             // an attachment added to a received message
inline const char* const LoadFromFile = "LoadFromFile";
inline const char* const MessageCount = "MessageCount";                 // STATUS MESSAGES
inline const char* const UnreadCount = "UnreadCount";                   // STATUS UNSEEN
} // namespace MAPIContext
