# SPDX-License-Identifier: GPL-2.0-or-later
"""The scripts that open a browser and a viewer, run by root on a user's desktop and by the user."""

import os
import pwd
import shutil
import unittest

from recorders import SHARE, Recorders

EVIL = "http://host/$(touch evil)`touch evil`;touch evil|'touch evil' & \"x\" \\ * --help"


class Asked(Recorders):
    """By an ordinary user."""

    def browse(self, *arguments, **environment):
        return self.run_script(SHARE / "webbrowser", *arguments, **environment)

    def view(self, *arguments, **environment):
        return self.run_script(SHARE / "mimeviewer", *arguments, **environment)

    def test_a_url_with_a_line_break_is_refused(self):
        self.command("xdg-open")
        done = self.browse("http://host/\ntouch evil")
        self.assertEqual((done.returncode, self.called()), (1, []))
        self.assertIn("control characters", done.stderr)

    def test_a_path_with_a_line_break_and_quotes_is_one_word(self):
        path = self.folder / "it's\n\"$(touch evil)\".html"
        path.write_text("text")
        self.command("xdg-open")
        self.assertEqual(self.browse(str(path)).returncode, 0)
        self.assertEqual(self.view("text/html", str(path)).returncode, 0)
        self.assertEqual(self.called(), [["xdg-open", str(path)]] * 2)
        self.assert_nothing_was_executed()

    def test_a_relative_file_with_a_dash_is_no_option(self):
        (self.folder / "-version").write_text("text")
        self.command("xdg-open")
        self.assertEqual(self.view("text/plain", "-version").returncode, 0)
        self.assertEqual(self.called(), [["xdg-open", str(self.folder / "-version")]])

    def test_a_relative_page_is_shown_and_what_is_no_file_is_refused(self):
        (self.folder / "-page $(touch evil).html").write_text("text")
        self.command("xdg-open")
        self.assertEqual(self.browse("-page $(touch evil).html").returncode, 0)
        self.assertEqual(self.called(), [["xdg-open", str(self.folder / "-page $(touch evil).html")]])
        for target in ("-version", "page.html", "javascript:alert(1)", "data:text/html,x", " http://host/"):
            done = self.browse(target)
            self.assertEqual(done.returncode, 1, target)
            self.assertIn("neither a path nor a URL", done.stderr)
        self.assertEqual(len(self.called()), 1)
        self.assert_nothing_was_executed()

    def test_a_missing_file_is_named_unless_that_would_tell_or_do_more(self):
        self.assertIn("There is no file /not/there.html to show.", self.browse("/not/there.html").stderr)
        self.assertIn("There is no file /not/there to show.", self.view("text/plain", "/not/there").stderr)
        for path in ("//anna:geheim@host/geheim", "/not/geheim@there", "/not/\033[2Jgeheim", "/" + 10000 * "geheim/"):
            for done in (self.browse(path), self.view("text/plain", path)):
                self.assertEqual(done.returncode, 1)
                self.assertNotIn("geheim", done.stderr)
                self.assertIn("There is no file to show.", done.stderr)

    def install_manual(self):
        """The scripts and the manual below another prefix; returns the folders of both."""
        share, manual = self.folder / "a prefix/share/vok", self.folder / "a prefix/share/doc/vok-0.0.1"
        share.mkdir(parents=True)
        for name in ("webbrowser", "mimeviewer", "session.sh"):
            shutil.copy(str(SHARE / name), str(share / name))
        (manual / "html").mkdir(parents=True)
        (manual / "html/index.html").write_text("text")
        (manual / "manual.pdf").write_text("text")
        return share, manual

    def test_the_manual_below_another_prefix_is_found(self):
        share, manual = self.install_manual()
        self.command("xdg-open")
        usual = "/usr/share/doc/vok-0.0.1/"
        self.run_script(share / "webbrowser", usual + "html/index.html", CDPATH="/")
        self.run_script(share / "mimeviewer", "application/pdf", usual + "manual.pdf")
        self.run_script("./webbrowser", usual + "html/index.html", cwd=share, CDPATH="/usr")
        pages = ["xdg-open", str(manual / "html/index.html")]
        self.assertEqual(self.called(), [pages, ["xdg-open", str(manual / "manual.pdf")], pages])

    def test_only_the_manual_is_looked_for_elsewhere(self):
        share, manual = self.install_manual()
        self.command("xdg-open")
        (manual.parent / "other").mkdir()
        (manual.parent / "other/README").write_text("text")
        for path in ("/usr/share/doc/other/README", "/usr/share/doc/vok-0.0.2/html/index.html"):
            done = self.run_script(share / "webbrowser", path)
            self.assertEqual((done.returncode, self.called()), (1, []))
            self.assertIn("There is no file %s to show." % path, done.stderr)

    def test_a_type_with_a_dash_is_refused(self):
        self.command("run-mailcap")
        (self.folder / "a").write_text("text")
        self.assertEqual(self.view("--action/edit", str(self.folder / "a")).returncode, 1)
        self.assertEqual(self.called(), [])

    def test_a_browser_that_was_shot_is_not_followed_by_another(self):
        self.command("xdg-open", status=143)
        self.command("firefox")
        self.assertEqual(self.browse("http://host/").returncode, 0)
        self.assertEqual(self.called(), [["xdg-open", "http://host/"]])

    def test_holes_in_the_list_of_browsers_are_passed_over(self):
        self.command("mine")
        self.assertEqual(self.browse("http://host/", BROWSER=":  ::mine").returncode, 0)
        self.assertEqual(self.called(), [["mine", "http://host/"]])

    def test_the_list_of_browsers_is_no_shell_text(self):
        self.command("mine", status=1)
        self.command("xdg-open")
        self.browse("http://host/", BROWSER="mine $(touch evil) * ; touch evil")
        self.assertEqual(self.called()[0], ["mine", "$(touch", "evil)", "*", ";", "touch", "evil", "http://host/"])
        self.assert_nothing_was_executed()
        self.assertNotIn("BROWSER", self.calls()[1][2])

    def test_a_failure_is_told_in_a_box_that_never_holds_a_password(self):
        for box in ("zenity", "kdialog", "yad", "gxmessage", "xmessage"):
            with self.subTest(box=box):
                self.command(box)
                self.browse("https://anna:geheim@host/", DISPLAY=":7")
                name, arguments, environment = self.calls()[-1]
                self.assertEqual(name, box)
                self.assertIn("no browser found", " ".join(arguments))
                self.assertNotIn("geheim", " ".join(arguments))
                self.assertEqual(environment["DISPLAY"], ":7")
                (self.bin / box).unlink()

    def test_without_a_display_there_is_no_box(self):
        self.command("zenity")
        self.browse("http://host/")
        self.assertEqual(self.called(), [])

    def test_a_repository_without_a_url_gets_no_second_box(self):
        self.command("zenity")
        self.command("xdg-open")
        self.assertEqual(self.browse("", DISPLAY=":7").returncode, 0)
        self.assertEqual(self.called(), [])

    def test_the_scripts_find_their_common_part_wherever_they_are_called_from(self):
        self.command("xdg-open")
        self.real("sh")
        for script in ("./webbrowser", "../%s/webbrowser" % SHARE.name):
            self.assertEqual(self.run_script(script, "http://host/", cwd=SHARE).returncode, 0, script)
        self.assertEqual(self.run_script(shutil.which("sh"), "webbrowser", "http://host/", cwd=SHARE).returncode, 0)
        self.assertEqual(len(self.called()), 3)


class Root(Recorders):
    """By root, as the scripts see it. The user is anna, number 4711."""

    UID = "4711"

    def setUp(self):
        super().setUp()
        self.home = self.folder / "home dir"
        self.home.mkdir()
        self.runtime = self.folder / "run"
        self.runtime.mkdir()
        self.command("xdg-open")
        self.real("env", "printf")
        self.script("id", '#!/bin/sh\nif [ "${USER-}" = anna ]; then echo %s; else echo 0; fi\n' % self.UID)
        self.script("getent", '#!/bin/sh\n[ "$*" = "passwd %s" ] && echo "anna:x:%s:4712:Anna,,:%s:/bin/zsh"\n' % (
            self.UID, self.UID, self.home))
        # As if she owned what is named after her.
        self.script("stat", '#!/bin/sh\ncase $4 in %s/run | %s/* | *anna*) echo %s ;; *) echo 0 ;; esac\n' % (
            self.folder, str(self.home).replace(" ", "\\ "), self.UID))
        self.login("4294967295")
        self.script("runuser", '#!/bin/sh\necho "$0 $1 $2 $3" >>%s/switched\nshift 3\nexec "$@"\n' % self.folder)

    def login(self, uid: str):
        """Who has logged in, as the kernel remembers it."""
        self.script("cat", '#!/bin/sh\n[ "$*" = /proc/self/loginuid ] && echo %s\n' % uid)

    def switched(self):
        path = self.folder / "switched"
        return path.read_text().replace(str(self.bin) + "/", "").splitlines() if path.exists() else []

    def browse(self, target="http://host/", **environment):
        environment.setdefault("XDG_RUNTIME_DIR", str(self.runtime))
        return self.run_script(SHARE / "webbrowser", target, **environment)

    def assert_browsed_as_anna(self, done):
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(self.switched(), ["runuser -u anna --"])
        self.assertEqual(self.called(), [["xdg-open", "http://host/"]])

    def assert_browsed_as_root(self, done):
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(self.switched(), [])
        self.assertEqual(self.called(), [["xdg-open", "http://host/"]])

    def test_behind_pkexec_the_browser_is_the_users(self):
        self.assert_browsed_as_anna(self.browse(PKEXEC_UID=self.UID))

    def test_behind_sudo_the_browser_is_the_users(self):
        self.assert_browsed_as_anna(self.browse(SUDO_UID=self.UID, SUDO_USER="anna"))

    def test_behind_su_the_browser_is_that_of_who_has_logged_in(self):
        self.login(self.UID)
        self.assert_browsed_as_anna(self.browse())

    def test_the_owner_of_the_displays_cookie_is_the_user(self):
        self.assert_browsed_as_anna(self.browse(XAUTHORITY="/run/anna/cookie"))

    def sessions(self, text: str):
        self.script("loginctl", "#!/bin/sh\ncase \"$1 $2\" in\n'list-sessions --no-legend') %s\nesac\n" % text)

    def test_the_only_active_desktop_is_the_users(self):
        self.sessions("printf '   c1 120 gdm seat0\\n 2 4711 anna seat0 tty2\\n 3 0 root\\n' ;;\n"
                      "'show-session c1') printf 'User=120\\nActive=no\\nType=wayland\\n' ;;\n"
                      "'show-session 2') printf 'Type=wayland\\nUser=4711\\nActive=yes\\n' ;;\n"
                      "'show-session 3') printf 'User=0\\nActive=yes\\nType=tty\\n' ;;")
        self.assert_browsed_as_anna(self.browse())

    def test_of_several_desktops_the_one_with_our_display_counts(self):
        self.sessions("printf '1 4000 bert\\n2 4711 anna\\n' ;;\n"
                      "'show-session 1') printf 'User=4000\\nActive=yes\\nType=x11\\nDisplay=:0\\n' ;;\n"
                      "'show-session 2') printf 'User=4711\\nActive=yes\\nType=x11\\nDisplay=:1\\n' ;;")
        self.assert_browsed_as_anna(self.browse(DISPLAY=":1.0"))

    def test_without_an_x_display_the_only_active_desktop_is_found(self):
        self.sessions("printf '2 4711 anna\\n' ;;\n"
                      "'show-session 2') printf 'User=4711\\nActive=yes\\nType=x11\\nDisplay=:0\\n' ;;")
        self.assert_browsed_as_anna(self.browse(WAYLAND_DISPLAY="wayland-0"))

    def test_of_several_desktops_none_is_guessed(self):
        self.sessions("printf '1 4000 bert\\n2 4711 anna\\n' ;;\n"
                      "'show-session 1') printf 'User=4000\\nActive=yes\\nType=x11\\n' ;;\n"
                      "'show-session 2') printf 'User=4711\\nActive=yes\\nType=x11\\n' ;;")
        self.assert_browsed_as_root(self.browse())

    def test_on_roots_own_desktop_the_browser_is_roots(self):
        self.login("0")
        self.sessions("printf '2 4711 anna\\n' ;;\n'show-session 2') printf 'User=4711\\nActive=yes\\nType=x11\\n' ;;")
        self.assert_browsed_as_root(self.browse(XAUTHORITY="/run/anna/cookie"))

    def test_numbers_that_are_none_are_not_believed(self):
        for uid in ("", "0", "00", "-1", "4711x", "$(touch evil)", "4711 0", "4294967295", "99999999999"):
            with self.subTest(uid=uid):
                self.forget()
                self.assert_browsed_as_root(self.browse(PKEXEC_UID=uid, SUDO_UID=uid))
        self.assert_nothing_was_executed()

    def test_the_next_of_two_variables_is_asked(self):
        self.assert_browsed_as_anna(self.browse(PKEXEC_UID="0", SUDO_UID=self.UID))

    def test_the_url_stays_one_word_on_its_way_to_the_user(self):
        self.assertEqual(self.browse(EVIL, PKEXEC_UID=self.UID).returncode, 0)
        self.assertEqual(self.called(), [["xdg-open", EVIL]])
        self.assert_nothing_was_executed()

    def test_the_user_gets_an_environment_without_roots(self):
        (self.home / ".Xauthority").write_text("")
        self.browse(PKEXEC_UID=self.UID, DISPLAY=":1 $(touch evil)", WAYLAND_DISPLAY="wayland-0", LANG="de_DE.UTF-8",
                    HOME="/superuser", XAUTHORITY="/superuser/.Xauthority", http_proxy="http://root:geheim@proxy",
                    DBUS_SESSION_BUS_ADDRESS="unix:path=/x", XDG_CURRENT_DESKTOP="GNOME")
        found = self.calls()[0][2]
        expected = {"HOME": str(self.home), "USER": "anna", "LOGNAME": "anna", "SHELL": "/bin/zsh",
                    "DISPLAY": ":1 $(touch evil)", "WAYLAND_DISPLAY": "wayland-0", "LANG": "de_DE.UTF-8",
                    "XAUTHORITY": str(self.home / ".Xauthority"), "XDG_RUNTIME_DIR": str(self.runtime),
                    "DBUS_SESSION_BUS_ADDRESS": "unix:path=/x", "XDG_CURRENT_DESKTOP": "GNOME"}
        self.assertEqual({name: found.get(name) for name in expected}, expected)
        self.assertNotIn("http_proxy", found)
        self.assertNotIn("PKEXEC_UID", found)
        self.assert_nothing_was_executed()

    def test_a_cookie_of_the_users_own_is_kept(self):
        (self.home / ".Xauthority").write_text("")
        cookie = self.folder / "anna cookie"
        cookie.write_text("")
        self.browse(SUDO_UID=self.UID, XAUTHORITY=str(cookie))
        self.assertEqual(self.calls()[0][2]["XAUTHORITY"], str(cookie))

    def test_a_cookie_in_the_runtime_directory_is_found(self):
        (self.runtime / ".mutter-Xwaylandauth.ABC").write_text("anna")
        self.script("stat", '#!/bin/sh\ncase $4 in %s*) echo %s ;; *) echo 0 ;; esac\n' % (self.runtime, self.UID))
        self.browse(SUDO_UID=self.UID)
        self.assertEqual(self.calls()[0][2]["XAUTHORITY"], str(self.runtime / ".mutter-Xwaylandauth.ABC"))

    def test_a_script_that_was_called_by_a_relative_path_is_found_from_the_users_home(self):
        self.real("sh")
        for words in (["./webbrowser"], ["../%s/webbrowser" % SHARE.name], [shutil.which("sh"), "webbrowser"]):
            with self.subTest(words=words):
                self.forget()
                done = self.run_script(*words, "http://host/", cwd=SHARE, PKEXEC_UID=self.UID)
                self.assertEqual((done.returncode, done.stderr), (0, ""))
                self.assertEqual(self.called(), [["xdg-open", "http://host/"]])
                self.assertEqual(self.calls()[0][2]["USER"], "anna")

    def test_without_runuser_setpriv_does_it(self):
        (self.bin / "runuser").unlink()
        self.script("setpriv", '#!/bin/sh\necho "$0 $1 $2 $3 $4" >>%s/switched\nshift 4\nexec "$@"\n' % self.folder)
        self.assertEqual(self.browse(PKEXEC_UID=self.UID).returncode, 0)
        self.assertEqual(self.switched(), ["setpriv --reuid=4711 --regid=4712 --init-groups --"])
        self.assertEqual(self.called(), [["xdg-open", "http://host/"]])

    def test_without_either_nothing_is_started_as_root(self):
        (self.bin / "runuser").unlink()
        self.command("zenity")
        done = self.browse(PKEXEC_UID=self.UID, DISPLAY=":7")
        self.assertEqual(done.returncode, 1)
        self.assertIn("Neither runuser nor setpriv", done.stderr)
        self.assertEqual([words[0] for words in self.called()], ["zenity"])

    def test_a_user_whom_the_system_does_not_know_gets_nothing_as_root(self):
        done = self.browse(PKEXEC_UID="4000")
        self.assertEqual((done.returncode, self.called()), (1, []))
        self.assertIn("the number 4000", done.stderr)

    def test_the_viewer_is_the_users_too(self):
        path = self.folder / "a; touch evil.pdf"
        path.write_text("text")
        done = self.run_script(SHARE / "mimeviewer", "application/pdf", path.name, PKEXEC_UID=self.UID,
                               XDG_RUNTIME_DIR=str(self.runtime))
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(self.called(), [["xdg-open", str(path)]])
        self.assertEqual(self.calls()[0][2]["USER"], "anna")
        self.assert_nothing_was_executed()

    def test_the_status_of_the_users_script_is_passed_on(self):
        self.script("runuser", "#!/bin/sh\nexit 1\n")
        self.assertEqual(self.browse(PKEXEC_UID=self.UID).returncode, 1)


@unittest.skipUnless(os.getuid() == 0 and shutil.which("runuser"), "only root can become another user")
class Real(Recorders):
    """With the system's own runuser and user database."""

    def test_root_really_becomes_the_user(self):
        user = pwd.getpwnam("nobody")
        share = self.folder / "share"
        share.mkdir()
        for name in ("webbrowser", "session.sh"):
            shutil.copy(str(SHARE / name), str(share / name))
        for path in (self.folder, self.bin, share):
            path.chmod(0o755)
        said = self.folder / "said"
        said.write_text("")
        said.chmod(0o666)
        self.script("xdg-open", '#!/bin/sh\necho "$(id -u) $(id -ru) $USER $HOME <$1>" >%s\n' % said)
        path = "%s:/usr/bin:/bin:/usr/sbin:/sbin" % self.bin
        done = self.run_script(share / "webbrowser", EVIL, PATH=path, SUDO_UID=str(user.pw_uid))
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(said.read_text(), "%d %d nobody %s <%s>\n" % (user.pw_uid, user.pw_uid, user.pw_dir, EVIL))
        self.assert_nothing_was_executed()


if __name__ == "__main__":
    unittest.main()
