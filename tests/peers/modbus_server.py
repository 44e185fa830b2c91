#!/usr/bin/env python3
"""A real Modbus TCP server (pymodbus) for the tests: one unit that answers
every unit number, with ten discrete inputs (0-based addresses 0-9, set:
0, 2 and 9) and eight coils, all off.

    modbus_server.py PORT
    modbus_server.py --control [--inputs BITS]

The first form listens on 127.0.0.1:PORT and runs until killed.

The second listens on a port the system picks and speaks like the fake
devices of tests/peers (tcp_fake.py): its first stdout line is "port N",
and it reads one command per line on stdin, answering "ok <word>" once
done. --inputs sets the inputs at start (a string of 0 and 1, input 1
first; its length is the number of inputs). Commands:

    input I 0|1       discrete input I (0-based) opens or closes
    quit              exit
"""
import asyncio
import logging
import sys

from pymodbus.datastore import ModbusSequentialDataBlock, ModbusServerContext, ModbusSlaveContext

INPUTS = [1, 0, 1, 0, 0, 0, 0, 0, 0, 1]
COILS = [0] * 8


def store_of(inputs):
    return ModbusSlaveContext(
        di=ModbusSequentialDataBlock(0, inputs),
        co=ModbusSequentialDataBlock(0, COILS),
        hr=ModbusSequentialDataBlock(0, [0]),
        ir=ModbusSequentialDataBlock(0, [0]),
        zero_mode=True,
    )


def say(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


async def controlled(inputs):
    from pymodbus.server.async_io import ModbusTcpServer

    store = store_of(inputs)
    server = ModbusTcpServer(ModbusServerContext(slaves=store, single=True), address=("127.0.0.1", 0),
                             allow_reuse_address=True)
    task = asyncio.ensure_future(server.serve_forever())
    await server.serving
    say("port %d" % server.server.sockets[0].getsockname()[1])
    loop = asyncio.get_running_loop()
    reader = asyncio.StreamReader()
    await loop.connect_read_pipe(lambda: asyncio.StreamReaderProtocol(reader), sys.stdin)
    while True:
        line = await reader.readline()
        if not line:
            break
        words = line.decode().split()
        if not words:
            continue
        if words[0] == "input":
            store.setValues(2, int(words[1]), [int(words[2])])
        elif words[0] == "quit":
            say("ok quit")
            break
        else:
            say("unknown %s" % words[0])
            continue
        say("ok %s" % words[0])
    task.cancel()


def main():
    logging.basicConfig(level=logging.WARNING)
    if sys.argv[1] == "--control":
        # The server logs every refused read and every closed connection as
        # an error: the tests make both on purpose.
        logging.getLogger("pymodbus").setLevel(logging.CRITICAL)
        inputs = INPUTS
        if len(sys.argv) > 3 and sys.argv[2] == "--inputs":
            inputs = [int(c) for c in sys.argv[3]]
        asyncio.run(controlled(inputs))
        return
    from pymodbus.server import StartTcpServer

    port = int(sys.argv[1])
    StartTcpServer(context=ModbusServerContext(slaves=store_of(INPUTS), single=True), address=("127.0.0.1", port))


if __name__ == "__main__":
    main()
