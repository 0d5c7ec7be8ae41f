#pragma once

#include <QString>

// The kinds of lock between sessions, in the order of their codes in table
// locks (column lock_type) and lock_rel. Which kinds block which is data:
// table lock_rel lists for each attempted kind the kinds that block it.
enum TLockTypes {
    ltDictEdit,      // "DICT_EDIT"
    ltDictUpdate,    // "DICT_UPDATE"
    ltConnect,       // "CONNECT"
    ltZeltUpdate,    // "ZELT_UPDATE"
    ltAutoIE,        // "AUTO_IE"
    ltDocEdit,       // "DOC_EDIT"
    ltOnline,        // "ONLINE"
    ltParam,         // "PARAM"
    ltVLEM,          // "VLEM"
    ltOnlineSend,    // "ONLINE_SEND"
    ltOnlineReceive, // "ONLINE_RCV"
    ltSender,        // "SENDER"
    ltReceiver,      // "RECEIVER"
    ltOnlineSendDoc  // "ONL_SEND_DOC"
};

// The code of the kind as the lock tables store it.
QString LockTypeCode(TLockTypes lockType);
// The first kind whose code equals the text exactly (case-sensitive); ltDictEdit
// when none does.
TLockTypes LockTypeByCode(const QString& code);

// The queries below run on the calling thread's DU.

// The named column of the kind's row of lock_types, trailing blanks cut; empty
// for NULL and when the kind has no row.
QString GetLockTypeField(TLockTypes lockType, const QString& fieldName);
// What a refused user tried to do ("редактировать документ").
QString GetLockAttemptName(TLockTypes lockType);
// What the holder of the kind is doing ("редактируется документ").
QString GetLockBlockName(TLockTypes lockType);
// user_name of the user's row of s_users; "-1" when the user has no row.
QString GetUserNameByID(int userId);
// True when any live session (this one included) holds a lock of the kind.
bool LockTypeInUse(TLockTypes lockType);
