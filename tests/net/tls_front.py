#!/usr/bin/env python3
"""A TLS front for tests, as a reverse proxy in front of a public server would be: it takes
TLS connections on 127.0.0.1:PORT and passes their bytes, decrypted, to 127.0.0.1:BACKEND and
back. Stops by itself after SECONDS.

usage: tls_front.py CERT KEY PORT BACKEND SECONDS
"""
import asyncio
import ssl
import sys


async def pipe(reader, writer):
    try:
        while True:
            data = await reader.read(65536)
            if not data:
                break
            writer.write(data)
            await writer.drain()
    except (ConnectionError, ssl.SSLError):
        pass
    finally:
        try:
            writer.close()
        except Exception:
            pass


async def serve(cert, key, port, backend, seconds):
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)

    async def on_client(client_reader, client_writer):
        try:
            server_reader, server_writer = await asyncio.open_connection('127.0.0.1', backend)
        except OSError:
            client_writer.close()
            return
        await asyncio.gather(pipe(client_reader, server_writer), pipe(server_reader, client_writer))

    server = await asyncio.start_server(on_client, '127.0.0.1', port, ssl=context)
    print('tls_front: listening on 127.0.0.1 port %d' % port, flush=True)
    async with server:
        await asyncio.sleep(seconds)


def main():
    if len(sys.argv) != 6:
        sys.stderr.write(__doc__)
        return 2
    cert, key = sys.argv[1], sys.argv[2]
    port, backend, seconds = int(sys.argv[3]), int(sys.argv[4]), float(sys.argv[5])
    asyncio.run(serve(cert, key, port, backend, seconds))
    return 0


if __name__ == '__main__':
    sys.exit(main())
