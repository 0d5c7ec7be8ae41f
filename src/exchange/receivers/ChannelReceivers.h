#pragma once

class TMailOrderReceiver;
class TDirOrderReceiver;
class TPOP3OrderReceiver;
class TWSReceiver;

// Registers the four channel receivers in the receiver registry: mail store,
// exchange folder, POP3 mail, web service. The program does it once at
// start-up; the registry keeps them for the process's life.
void InstallChannelReceivers();

// The registered receivers, for the settings dialog (the folder's and the
// POP3 mailbox's settings, the POP3 connection check); null before
// InstallChannelReceivers.
TMailOrderReceiver* MailOrderReceiver();
TDirOrderReceiver* DirOrderReceiver();
TPOP3OrderReceiver* POP3OrderReceiver();
TWSReceiver* WSReceiver();
