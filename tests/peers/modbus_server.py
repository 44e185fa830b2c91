#!/usr/bin/env python3
"""A real Modbus TCP server (pymodbus) for the tests: one unit that answers
every unit number, with ten discrete inputs (0-based addresses 0-9, set:
0, 2 and 9) and eight coils, all off.

    modbus_server.py PORT

Listens on 127.0.0.1:PORT and runs until killed.
"""
import logging
import sys

from pymodbus.datastore import ModbusSequentialDataBlock, ModbusServerContext, ModbusSlaveContext
from pymodbus.server import StartTcpServer

INPUTS = [1, 0, 1, 0, 0, 0, 0, 0, 0, 1]
COILS = [0] * 8


def main():
    port = int(sys.argv[1])
    logging.basicConfig(level=logging.WARNING)
    store = ModbusSlaveContext(
        di=ModbusSequentialDataBlock(0, INPUTS),
        co=ModbusSequentialDataBlock(0, COILS),
        hr=ModbusSequentialDataBlock(0, [0]),
        ir=ModbusSequentialDataBlock(0, [0]),
        zero_mode=True,
    )
    StartTcpServer(context=ModbusServerContext(slaves=store, single=True), address=("127.0.0.1", port))


if __name__ == "__main__":
    main()
