"""Real SMB2/3 clients for the demo and the tests (python3-impacket): each connects from a
loopback address of its own, so the server sees a separate client machine for each, and can
open files for reading or writing, lock byte ranges, close them and log off. The demo user's
password is made anew for each start of the private server and kept in its private folder."""

import os

import socket

from impacket import nmb
from impacket import smb3structs as smb2
from impacket.nt_errors import STATUS_SUCCESS
from impacket.smb3 import SessionError
from impacket.smbconnection import SMBConnection

DEMO_USER = "tallowfen-demo"


def demo_password(private_folder):
    """The password of the private server's demo user (readable by root only)."""
    with open(os.path.join(private_folder, "password"), encoding="ascii") as f:
        return f.read().strip()

_source_address = {}


def _connect_from_own_address(self, peer, timeout=None):
    """impacket's connection setup, with the socket bound to the client's own source address."""
    sock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    sock.bind((_source_address.get("next", "127.0.0.1"), 0))
    sock.settimeout(timeout)
    sock.connect(peer)
    sock.settimeout(None)
    return sock


nmb.NetBIOSTCPSession._setup_connection = _connect_from_own_address


class Client:
    def __init__(self, port, password, source="127.0.0.1", user=DEMO_USER):
        _source_address["next"] = source
        self.source = source
        self.conn = SMBConnection("127.0.0.1", "127.0.0.1", sess_port=port,
                                  preferredDialect=smb2.SMB2_DIALECT_30)
        self.conn.login(user, password)
        self.trees = {}

    def tree(self, share):
        if share not in self.trees:
            self.trees[share] = self.conn.connectTree(share)
        return self.trees[share]

    def open(self, share, path, write=False):
        """Opens an existing file; returns (tree id, file id)."""
        access = smb2.FILE_READ_DATA | (smb2.FILE_WRITE_DATA if write else 0)
        tid = self.tree(share)
        fid = self.conn.openFile(tid, path, desiredAccess=access,
                                 shareMode=smb2.FILE_SHARE_READ | smb2.FILE_SHARE_WRITE)
        return tid, fid

    def lock(self, handle, offset, length, exclusive=True):
        """A byte-range lock (impacket's own lock call does not run on Python 3)."""
        tid, fid = handle
        server = self.conn.getSMBServer()
        element = smb2.SMB2_LOCK_ELEMENT()
        element["Offset"] = offset
        element["Length"] = length
        element["Flags"] = ((smb2.SMB2_LOCKFLAG_EXCLUSIVE_LOCK if exclusive
                             else smb2.SMB2_LOCKFLAG_SHARED_LOCK) | smb2.SMB2_LOCKFLAG_FAIL_IMMEDIATELY)
        packet = server.SMB_PACKET()
        packet["Command"] = smb2.SMB2_LOCK
        packet["TreeID"] = tid
        request = smb2.SMB2Lock()
        request["FileID"] = fid
        request["LockCount"] = 1
        request["LockSequence"] = 0
        request["Locks"] = element.getData()
        packet["Data"] = request
        answer = server.recvSMB(server.sendSMB(packet))
        if not answer.isValidAnswer(STATUS_SUCCESS):
            raise SessionError(answer["Status"])

    def close(self, handle):
        tid, fid = handle
        self.conn.closeFile(tid, fid)

    def leave(self):
        """Disconnects the trees and logs off."""
        for tid in self.trees.values():
            try:
                self.conn.disconnectTree(tid)
            except Exception:  # the server may have dropped it already
                pass
        self.trees = {}
        self.conn.logoff()
        self.conn.close()
