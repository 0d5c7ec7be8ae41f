"""The SMTP side of the tests' mail peer (started by scripts/mailpeer).

Three listeners on one event loop: a plain port that offers STARTTLS, a port
that refuses mail until STARTTLS, and a port with TLS from the first byte. AUTH
(PLAIN, LOGIN) takes any user name with the peer's password, on every port. Each
message is handed whole to dovecot over its LMTP socket, so that it lands in the
recipients' mailboxes. One line per event goes to the log, naming the client's
address, port and connection number, so that a test can tell what its own session did.
"""
import argparse
import asyncio
import itertools
import smtplib
import ssl

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


def main():
    parser = argparse.ArgumentParser()
    for name in ("host", "cert", "key", "lmtp", "password", "log"):
        parser.add_argument("--" + name, required=True)
    for name in ("plain", "starttls", "tls"):
        parser.add_argument("--" + name, type=int, required=True)
    args = parser.parse_args()

    log = open(args.log, "a", buffering=1, encoding="utf-8")

    connections = itertools.count(1)

    # A client port is reused by later connections, so each connection (the protocol
    # object, which outlives the session STARTTLS renews) carries its own number.
    def note(server, session, text):
        peer = session.peer if session is not None and session.peer else ("?", 0)
        if not hasattr(server, "zelt_connection"):
            server.zelt_connection = next(connections)
        log.write("client=%s:%s#%d %s\n" % (peer[0], peer[1], server.zelt_connection, text))

    def authenticate(server, session, envelope, mechanism, data):
        login = data.login.decode("utf-8", "replace") if isinstance(data, LoginPassword) else "?"
        ok = isinstance(data, LoginPassword) and data.password.decode("utf-8", "replace") == args.password
        note(server, session, "AUTH %s %s %s" % (mechanism, login, "accepted" if ok else "refused"))
        return AuthResult(success=ok, auth_data=login if ok else None)

    class Relay:
        async def handle_EHLO(self, server, session, envelope, hostname, responses):
            session.host_name = hostname
            tls = bool(session.ssl) or server.transport.get_extra_info("ssl_object") is not None
            note(server, session, "EHLO %s TLS=%s" % (hostname, "yes" if tls else "no"))
            return responses

        async def handle_MAIL(self, server, session, envelope, address, options):
            envelope.mail_from = address
            envelope.mail_options.extend(options)
            note(server, session, "MAIL FROM:<%s> AUTH=%s" % (address, session.auth_data or "none"))
            return "250 OK"

        async def handle_RCPT(self, server, session, envelope, address, options):
            envelope.rcpt_tos.append(address)
            note(server, session, "RCPT TO:<%s>" % address)
            return "250 OK"

        async def handle_DATA(self, server, session, envelope):
            content = envelope.original_content or envelope.content
            loop = asyncio.get_running_loop()
            try:
                await loop.run_in_executor(None, deliver, envelope.mail_from, envelope.rcpt_tos, content)
            except smtplib.SMTPRecipientsRefused as e:
                note(server, session, "DATA refused %s" % e)
                return "550 delivery refused"
            except Exception as e:  # the mailbox server's failure is the sender's failure
                note(server, session, "DATA failed %s" % e)
                return "451 delivery failed: %s" % e
            note(server, session, "DATA %d bytes to %s" % (len(content), ",".join(envelope.rcpt_tos)))
            return "250 OK delivered"

    def deliver(sender, recipients, content):
        lmtp = smtplib.LMTP(args.lmtp)
        try:
            lmtp.sendmail(sender, recipients, content)
        finally:
            lmtp.quit()

    context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
    context.load_cert_chain(args.cert, args.key)
    handler = Relay()

    def factory(**options):
        return lambda: SMTP(handler, hostname="mailpeer." + "zelt.test", ident="zelt mail peer",
                            authenticator=authenticate, auth_require_tls=False, **options)

    async def serve():
        loop = asyncio.get_running_loop()
        servers = [
            await loop.create_server(factory(tls_context=context), args.host, args.plain),
            await loop.create_server(factory(tls_context=context, require_starttls=True), args.host, args.starttls),
            await loop.create_server(factory(), args.host, args.tls, ssl=context),
        ]
        await asyncio.gather(*(s.serve_forever() for s in servers))

    asyncio.run(serve())


if __name__ == "__main__":
    main()
