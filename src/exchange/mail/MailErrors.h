#pragma once

#include "core/Exceptions.h"


// The error family of the mail transports (POP3, SMTP, IMAP): what a server or
// the network did to a session. The channels' receivers retry on this family
// after a session has been opened; a failed connection or log-in reaches them
// as EMailSessionError instead.
ZELT_DECLARE_EXCEPTION(EMailError, Exception);
// A POP3 or SMTP session could not be opened: the connection or the log-in
// failed (kConnectErrorText followed by the cause). The SMTP sender tries
// again on it, as on the family above.
ZELT_DECLARE_EXCEPTION(EMailSessionError, Exception);
// The server could not be reached, or the connection broke or timed out.
ZELT_DECLARE_EXCEPTION(EMailConnectError, EMailError);
// TLS could not be set up: the certificate was not trusted, or STARTTLS was
// required and the server did not offer it.
ZELT_DECLARE_EXCEPTION(EMailTLSError, EMailError);
// The server refused the user name or the password.
ZELT_DECLARE_EXCEPTION(EMailLoginError, EMailError);
// The server answered a command with an error; the text holds the command and the answer.
ZELT_DECLARE_EXCEPTION(EMailReplyError, EMailError);
