# SPDX-License-Identifier: GPL-2.0-or-later
"""What vok-report tells, and above all what it doesn't."""

import importlib.machinery
import importlib.util
import os
import stat
import subprocess
import unittest

from recorders import PYTHON, SOURCE, Recorders

REPORT = SOURCE / "packaging" / "programs" / "vok-report.in"
SECRET = "geheim"


def loaded():
    loader = importlib.machinery.SourceFileLoader("vok_report", str(REPORT))
    module = importlib.util.module_from_spec(importlib.util.spec_from_loader("vok_report", loader))
    loader.exec_module(module)
    return module


class Masks(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.report = loaded()

    def test_urls_lose_their_credentials_and_nothing_else(self):
        for text, expected in (
                ("http://host/path?arch=x86_64", "http://host/path?arch=x86_64"),
                ("http://anna:geheim@host/", "http://***@host/"),
                ("http://geheim@host/", "http://***@host/"),
                ("http://anna:ge/heim@host/", "http://***@host/"),
                ("http://anna:geheim@x@host/", "http://***@host/"),
                ("//anna:geheim@host/", "//***@host/"),
                ("anna:geheim@proxy:3128", "***@proxy:3128"),
                ("anna:ge/heim@proxy:3128", "***@proxy:3128"),
                ("proxy=anna:geheim@proxy:3128", "proxy=***@proxy:3128"),
                ("https://h/vantry?user=geheim&pass=geheim&path=/x/y", "https://h/vantry?user=***&pass=***&path=/x/y"),
                ("https://h/vantry?a=&b=&path=/x", "https://h/vantry?a=***&b=***&path=/x"),
                ("https://h/vantry?a=geheim&b=geheim", "https://h/vantry?a=***&b=***"),
                ("https://h/vantry?a=geheim&b=geheim&path=/x https://i/vantry?c=geheim&d=geheim&path=/y",
                 "https://h/vantry?a=***&b=***&path=/x https://i/vantry?c=***&d=***&path=/y"),
                ("https://h/repodata/repomd.xml?a=geheim&b=geheim&path=/x",
                 "https://h/repodata/repomd.xml?a=***&b=***&path=/x"),
                ("https://h/rhel/user=geheim/pass=geheim/x/y", "https://h/rhel/user=***/pass=***/x/y"),
                ("https://h/rhel/user=geheim/pass=geheim", "https://h/rhel/user=***/pass=***"),
                ("https://h/rhel/user=/pass=geheim/x", "https://h/rhel/user=***/pass=***/x"),
                ("https://h/rhel/9/x86_64", "https://h/rhel/9/x86_64"),
                ("https://h/x?access_token=geheim&arch=i386", "https://h/x?access_token=***&arch=i386"),
                ("https://h/x?API-Key=geheim#f", "https://h/x?API-Key=***#f"),
                ("HTTPS://h/RHEL/user=geheim/pass=geheim", "HTTPS://h/RHEL/user=***/pass=***"),
                ("http://anna:geheim wort@host/ http://b/", "http://***@host/ http://b/"),
                ("http://anna:geheim", "http://***@"),
                ("http://anna:geheim http://host:8080/", "http://***@ http://host:8080/"),
                ("http://:geheim wort@host/", "http://***@host/"),
                ("https://h/vantry?a=geheim&b=ge/geheim&path=/x", "https://h/vantry?a=***&b=***&path=/x"),
                ("https://h/vantry?a=geheim&b=ge/geheim", "https://h/vantry?a=***&b=***"),
                ("https://h/rhel/a=geheim/b=ge&geheim/x", "https://h/rhel/a=***/b=***/x"),
                ("https://h/rhel/9/a=geheim/b=geheim/x", "https://h/rhel/9/a=***/b=***/x"),
                ("https://h/rhel/9/x?arch=i386", "https://h/rhel/9/x?arch=i386"),
                ("'http://host:8080' http://host:$port/ http://[::1]:80/ a@b",
                 "'http://host:8080' http://host:$port/ http://[::1]:80/ a@b")):
            self.assertEqual(self.report.masked(text), expected)

    def test_secret_options_lose_their_values(self):
        for line in ("password=geheim", "password = geheim wort", "PASSWORD: geheim", "username=geheim", "user=geheim",
                     "proxy_username = geheim", "proxy_password=geheim", "#password=geheim", " ; proxy_password = geheim",
                     "passwd=geheim", "sslclientkey_passphrase=geheim", "token=geheim", "x_secret=geheim",
                     "plugin.api_key=geheim", "http_headers=geheim", "password=a=geheim", "'password'=geheim",
                     '"password" = "geheim"', "pass word=geheim", "Proxy-Password\t:\tgeheim", "password geheim",
                     "rem password=geheim", "\ufeffpassword=geheim", "\u00a0password\u00a0=geheim", "usr=geheim",
                     "pw=geheim", "pin=geheim", "jwt=geheim", "bearer=geheim", "private_key=geheim",
                     "aws_secret_access_key = geheim", "authorization=geheim", "header=Authorization: Basic geheim"):
            found = self.report.masked_file(line)
            self.assertNotIn(SECRET, found, line)
            self.assertIn("***", found, line)

    def test_other_options_keep_their_values(self):
        text = "\n".join(("[alpha]", "name=User manuals", "sslclientkey=/etc/pki/a.key", "sslclientcert = /etc/pki/a.pem",
                          "gpgkey=file:///etc/pki/key", "proxy_auth_method=any", "user_agent=x", "baseurl=http://h/$basearch/",
                          "  http://i/$basearch/", "", "password=", "enabled=1"))
        self.assertEqual(self.report.masked_file(text), text)

    def test_values_that_go_on_in_further_lines_are_masked_too(self):
        for text in ("password=one\n geheim\n\tgeheim=x\n\n geheim\nenabled=1", "password=\n  geheim\nenabled=1",
                     "password=one\n# two\n\n;\n geheim\nenabled=1", "username\n =geheim\nenabled=1",
                     "password=one\\\ngeheim\nenabled=1", "password=one\r\n geheim\r\nenabled=1\r\n",
                     "password=a\x0bgeheim\x0cgeheim\x1cgeheim\x85geheim\u2028geheim\renabled=geheim\nenabled=1"):
            found = self.report.masked_file(text)
            self.assertNotIn(SECRET, found)
            self.assertTrue(found.endswith("\nenabled=1"))

    def test_further_lines_of_urls_are_masked(self):
        found = self.report.masked_file("baseurl=http://a/\n http://anna:geheim@b/\n https://h/rhel/u=geheim/p=geheim/")
        self.assertEqual(found, "baseurl=http://a/\n http://***@b/\n https://h/rhel/u=***/p=***/")

    def test_endless_lines_are_left_out_before_they_take_time(self):
        lines = ("enabled=1", "/" * 100000, "password=one", "x" * 2001, "x=" + "a" * 1998)
        found = self.report.masked_file("\n".join(lines)).splitlines()
        self.assertEqual(found, ["enabled=1", "(a line of 100000 characters, not shown)", "password= ***",
                                 "(a line of 2001 characters, not shown)", "x=" + "a" * 1998])

    def test_a_terminal_gets_no_commands(self):
        self.assertEqual(self.report.harmless("a\x1b]0;x\x07\u200eb\tc\n\u00e9"), "a?]0;x??b\tc\n\u00e9")


class Report(Recorders):
    def setUp(self):
        super().setUp()
        self.root = self.folder / "root"
        (self.root / "etc/yum.repos.d").mkdir(parents=True)
        (self.root / "etc/yum.conf").write_text("[main]\nproxy=http://anna:geheim@proxy/\nproxy_password=geheim\n")
        self.repository = self.root / "etc/yum.repos.d/a.repo"
        self.repository.write_text("[alpha]\nname=Alpha\nbaseurl=http://h/vantry?u=geheim&p=geheim&path=/x\n")

    def report(self, *arguments, **environment):
        return subprocess.run([PYTHON, "-B", "-I", str(REPORT), *arguments], encoding="utf-8", check=False, timeout=60,
                              stdout=subprocess.PIPE, stderr=subprocess.PIPE, cwd=str(self.folder),
                              env={"PATH": "/usr/bin:/bin", "VOKROOT": str(self.root), "LC_ALL": "C.UTF-8", **environment})

    def test_it_tells_versions_session_and_configuration(self):
        done = self.report(XDG_SESSION_TYPE="x11", http_proxy="http://anna:geheim@proxy/", SESSION_TOKEN=SECRET)
        self.assertEqual((done.returncode, done.stderr), (0, ""))
        for text in ("Qt:", "Python:", "dnf:", "rpm:", "Distribution:", "Locale:", "XDG_SESSION_TYPE:      x11",
                     "[alpha]", "name=Alpha", "baseurl=http://h/vantry?u=***&p=***&path=/x", "proxy=http://***@proxy/"):
            self.assertIn(text, done.stdout)
        self.assertNotIn(SECRET, done.stdout)

    def test_the_first_main_file_counts_and_names_the_folders(self):
        for folder in ("etc/yum", "etc/mine"):
            (self.root / folder).mkdir()
        (self.root / "etc/yum/yum.conf").write_text("[main]\nreposdir=/etc/none\n /etc/mine\n")
        (self.root / "etc/mine/b.repo").write_text("[beta]\n")
        done = self.report()
        self.assertIn("[beta]", done.stdout)
        self.assertNotIn("[alpha]", done.stdout)

    def test_variables_are_named_and_not_shown(self):
        (self.root / "etc/yum/vars").mkdir(parents=True)
        (self.root / "etc/yum/vars/ticket").write_text(SECRET)
        done = self.report()
        self.assertIn("/etc/yum/vars/ticket", done.stdout)
        self.assertNotIn(SECRET, done.stdout)

    def test_odd_files_are_no_obstacle(self):
        self.repository.write_bytes(b"[\xff\xfe]\nname=\x1b[31m\0\npassword=\xffgeheim\n")
        (self.root / "etc/yum.repos.d/folder.repo").mkdir()
        (self.root / "etc/yum.repos.d/broken.repo").symlink_to("/nowhere")
        done = self.report()
        self.assertEqual((done.returncode, done.stderr), (0, ""))
        self.assertNotIn("\x1b", done.stdout)
        self.assertNotIn(SECRET, done.stdout)

    def test_a_secret_where_a_long_file_is_cut_stays_one(self):
        line = "baseurl=http://qxqx:geheim@host/\n"
        for more in range(line.index("qxqx") + 1, line.index("host"), 3):
            # This much of the line is before the cut: what tells that it is secret may be behind it.
            self.repository.write_text(("#" * 999 + "\n") * 99 + "#" * (1000 - more - 1) + "\n" + line)
            self.assertFalse("qx" in self.report().stdout, more)

    def test_a_file_is_written_for_the_user_only_and_never_over_another(self):
        path = self.folder / "report"
        self.assertEqual(self.report("--output", str(path)).stdout, "")
        self.assertIn("[alpha]", path.read_text())
        self.assertEqual(stat.S_IMODE(path.stat().st_mode), 0o600)
        done = self.report("--output", str(path))
        self.assertEqual(done.returncode, 1)
        self.assertIn("File exists", done.stderr)
        link = self.folder / "link"
        link.symlink_to(self.folder / "evil")
        self.assertEqual(self.report("--output", str(link)).returncode, 1)
        self.assert_nothing_was_executed()

    def test_a_reader_that_leaves_is_no_fault(self):
        self.repository.write_text("[a]\n" * 20000)
        with subprocess.Popen([PYTHON, "-B", "-I", str(REPORT)], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              env={"PATH": "/usr/bin:/bin", "VOKROOT": str(self.root)}) as process:
            process.stdout.close()
            self.assertEqual(process.stderr.read(), b"")

    def test_an_ordinary_locale_is_enough(self):
        (self.repository).write_text("[alpha]\nname=\u00dcbung\n", encoding="utf-8")
        done = self.report(LC_ALL="C", PYTHONCOERCECLOCALE="0", PYTHONUTF8="0")
        self.assertEqual((done.returncode, done.stderr), (0, ""))

    @unittest.skipUnless(os.getuid() == 0, "only root can hide a file from another user")
    def test_a_file_that_cannot_be_read_is_told(self):
        self.repository.chmod(0o600)
        for path in (self.folder, self.root):
            path.chmod(0o755)
        done = subprocess.run(["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups", PYTHON, "-B", "-I", "-"],
                              input=REPORT.read_text(), encoding="utf-8", check=False, stdout=subprocess.PIPE, timeout=60,
                              env={"PATH": "/usr/bin:/bin", "VOKROOT": str(self.root), "LC_ALL": "C.UTF-8"}, cwd="/")
        self.assertIn("(can't be read: Permission denied)", done.stdout)


if __name__ == "__main__":
    unittest.main()
