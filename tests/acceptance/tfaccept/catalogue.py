"""The resource catalogue pinned by number: what the shipped program carries, and the numbers
that the other cases take from the build's export of resource.h."""

import os
import sys

import resource_ids

from . import check

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "..", "res"))
from check_resources import read_rsrc  # noqa: E402

RT_BITMAP, RT_DIALOG, RT_STRING, RT_GROUP_ICON = 2, 5, 6, 14

# Resource type: the ids the program loads by number.
SHIPPED = {
    RT_GROUP_ICON: [128, 136, 137, 140, 148, 149, 150, 151, 152],
    RT_BITMAP: [146, 156],
    "WAVE": [154],
    RT_STRING: [101 // 16 + 1],  # the block that holds string 101
    RT_DIALOG: [100, 102, 129, 130, 139, 141],
}

# The ids and texts the cases address the program by.
EXPORTED = {
    "TALLOWFEN_CAPTION": "Tallowfen v1.1 - www.tallowfen.example",
    "IDC_TAB": 1000, "IDC_FILE_LIST": 1001, "IDC_SESSION_LIST": 1002, "IDC_SHARE_LIST": 1003,
    "IDC_SETTING": 1006, "IDC_ABOUT": 1008,
    "IDC_VIEW_SESSIONLOG": 3, "IDC_VIEW_SHAREDFILELOG": 4,
    "IDM_ABOUTBOX": 16, "ID_TRAY_SHOW": 101, "ID_TRAY_ABOUT": 102, "ID_TRAY_EXIT": 103,
}


def catalogue(fx):
    """The shipped program's resources under the catalogue's numbers; the exported constants."""
    tree = read_rsrc(fx.exe_source)
    check.true("the program has a resource section", tree is not None)
    for rtype, ids in SHIPPED.items():
        check.equal(f"ids of resource type {rtype}", ids, sorted(tree.get(rtype, {})))
    check.equal("the constants exported from resource.h", EXPORTED,
                {name: getattr(resource_ids, name, None) for name in EXPORTED})
