"""Tests of scripts/check_layers.py on small trees written for each case."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts"))
import check_layers  # noqa: E402

# A clean little tree: platform/engine at the bottom, update above it, boot on top.
CLEAN = {
    "platform/engine/Log.h": "#pragma once\n",
    "platform/engine/CMakeLists.txt": "tarmac_library(tarmac_engine SOURCES x DEPS fmt::fmt)\n",
    "update/Flow.h": '#pragma once\n#include "platform/engine/Log.h"\n',
    "update/detail/State.h": "#pragma once\n",
    "update/Flow.cpp": '#include "update/Flow.h"\n#include "update/detail/State.h"\n',
    "update/CMakeLists.txt": "tarmac_library(tarmac_update SOURCES x DEPS tarmac_engine)\n",
    "boot/Entry.cpp": '#include "update/Flow.h"\n#include "platform/engine/Log.h"\n',
    "boot/CMakeLists.txt": "tarmac_library(tarmac_boot SOURCES x DEPS tarmac_engine tarmac_update)\n",
    "tests/update/FlowTest.cpp": '#include "update/detail/State.h"\n#include "boot/Entry.cpp"\n',
}


def run(files):
    with tempfile.TemporaryDirectory() as root:
        for path, text in files.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, "w", encoding="utf-8") as f:
                f.write(text)
        return check_layers.check(root, pending=frozenset())


def changed(**edits):
    files = dict(CLEAN)
    for key, text in edits.items():
        path = key.replace("__", "/").replace("_DOT_", ".")
        if text is None:
            del files[path]
        else:
            files[path] = text
    return files


class CheckLayersTest(unittest.TestCase):
    def test_clean_tree_passes_and_tests_may_include_anything(self):
        self.assertEqual(run(CLEAN), [])

    def test_each_fault_is_named(self):
        cases = [
            ("cycle update <-> boot",
             changed(update__Flow_DOT_cpp='#include "update/Flow.h"\n#include "boot/Entry.h"\n',
                     boot__Entry_DOT_h="#pragma once\n"),
             ["folder cycle: boot -> update -> boot", 'update/Flow.cpp:2: #include "boot/Entry.h"']),
            ("cycle inside platform/, which the layer table allows",
             changed(platform__engine__Log_DOT_h='#pragma once\n#include "platform/text/Utf8.h"\n',
                     platform__text__Utf8_DOT_h='#pragma once\n#include "platform/engine/Log.h"\n',
                     platform__text__CMakeLists_DOT_txt="tarmac_library(tarmac_text SOURCES x DEPS tarmac_engine)\n",
                     platform__engine__CMakeLists_DOT_txt="tarmac_library(tarmac_engine SOURCES x DEPS tarmac_text)\n"),
             ["folder cycle: platform/engine -> platform/text -> platform/engine"]),
            ("platform includes a system folder",
             changed(platform__engine__Log_DOT_h='#pragma once\n#include "update/Flow.h"\n'),
             ["platform/engine may not include update"]),
            ("another folder's detail/",
             changed(boot__Entry_DOT_cpp='#include "update/detail/State.h"\n#include "update/Flow.h"\n'
                                        '#include "platform/engine/Log.h"\n'),
             ['boot/Entry.cpp:1: #include "update/detail/State.h": includes the detail/ of update']),
            ("missing link",
             changed(boot__CMakeLists_DOT_txt="tarmac_library(tarmac_boot SOURCES x DEPS tarmac_update)\n"),
             ["tarmac_boot includes engine but does not link tarmac_engine"]),
            ("extra link",
             changed(update__CMakeLists_DOT_txt="tarmac_library(tarmac_update SOURCES x DEPS tarmac_engine tarmac_boot)\n"),
             ["tarmac_update links tarmac_boot but includes nothing of it"]),
            ("hidden link",
             changed(update__CMakeLists_DOT_txt="tarmac_library(tarmac_update SOURCES x\n"
                                               "    DEPS tarmac_engine $<TARGET_NAME_IF_EXISTS:tarmac_engine>)\n"),
             ["TARGET_NAME_IF_EXISTS"]),
            ("optional link",
             changed(update__CMakeLists_DOT_txt="tarmac_library(tarmac_update SOURCES x)\n"
                                               "if(TARGET tarmac_engine)\n"
                                               "  target_link_libraries(tarmac_update PUBLIC tarmac_engine)\nendif()\n"),
             ["if(TARGET tarmac_engine) makes a dependency optional"]),
            ("unknown folder",
             changed(gadgets__Thing_DOT_cpp='#include "platform/engine/Log.h"\n'),
             ["folder gadgets is not in the layer table"]),
        ]
        for label, files, expected in cases:
            with self.subTest(label):
                problems = "\n".join(run(files))
                for part in expected:
                    self.assertIn(part, problems)

    def test_a_pending_entry_is_allowed_only_while_it_occurs(self):
        files = changed(boot__Entry_DOT_cpp='#include "update/detail/State.h"\n#include "update/Flow.h"\n'
                                           '#include "platform/engine/Log.h"\n')
        with tempfile.TemporaryDirectory() as root:
            for path, text in files.items():
                os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
                with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                    f.write(text)
            pending = frozenset({("boot/Entry.cpp", "update/detail/State.h")})
            self.assertEqual(check_layers.check(root, pending=pending), [])
            stale = frozenset({("boot/Other.cpp", "update/detail/State.h")}) | pending
            self.assertIn("boot/Other.cpp: no longer includes update/detail/State.h",
                          "\n".join(check_layers.check(root, pending=stale)))

    def test_a_program_may_use_what_its_own_target_links(self):
        files = changed(**{
            "boot__main_DOT_cpp": '#include "platform/engine/Log.h"\n',
        })
        self.assertEqual(run(files), [])
        files["boot/main.cpp"] = '#include "sdk/Bridge.h"\n'
        files["sdk/Bridge.h"] = '#pragma once\n#include "platform/engine/Log.h"\n'
        files["sdk/CMakeLists.txt"] = "tarmac_library(tarmac_sdk SOURCES x DEPS tarmac_engine)\n"
        self.assertIn("no target of boot/CMakeLists.txt links tarmac_sdk", "\n".join(run(files)))
        files["boot/CMakeLists.txt"] += "add_executable(b main.cpp)\ntarget_link_libraries(b PRIVATE tarmac_boot tarmac_sdk)\n"
        self.assertEqual(run(files), [])


if __name__ == "__main__":
    unittest.main()
