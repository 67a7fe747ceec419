"""Clients that stop part-way, for the collector's checks on a real smbd: a logon that sends
only the first leg of its authentication, so the server holds a session still being
authenticated for as long as the connection stays open."""

import socket

from impacket import ntlm
from impacket import smb3structs as smb2
from impacket.nt_errors import STATUS_MORE_PROCESSING_REQUIRED
from impacket.smbconnection import SMBConnection
from impacket.spnego import SPNEGO_NegTokenInit, TypesMech

import smbclients  # noqa: F401  (binds each client to its own loopback address)
from smbclients import _source_address


class HalfLogon:
    def __init__(self, port, source="127.0.0.1"):
        _source_address["next"] = source
        self.conn = SMBConnection("127.0.0.1", "127.0.0.1", sess_port=port,
                                  preferredDialect=smb2.SMB2_DIALECT_30)
        server = self.conn.getSMBServer()
        setup = smb2.SMB2SessionSetup()
        setup["SecurityMode"] = smb2.SMB2_NEGOTIATE_SIGNING_ENABLED
        setup["Flags"] = 0
        blob = SPNEGO_NegTokenInit()
        blob["MechTypes"] = [TypesMech["NTLMSSP - Microsoft NTLM Security Support Provider"]]
        blob["MechToken"] = ntlm.getNTLMSSPType1("", "", False).getData()
        setup["SecurityBufferLength"] = len(blob)
        setup["Buffer"] = blob.getData()
        packet = server.SMB_PACKET()
        packet["Command"] = smb2.SMB2_SESSION_SETUP
        packet["Data"] = setup
        answer = server.recvSMB(server.sendSMB(packet))
        if not answer.isValidAnswer(STATUS_MORE_PROCESSING_REQUIRED):
            raise RuntimeError("the server did not ask for the second leg of the logon")

    def leave(self):
        try:
            self.conn.getSMBServer().get_socket().shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self.conn.close()
