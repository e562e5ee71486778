# SPDX-License-Identifier: GPL-2.0-or-later
"""What belongs to the process: the lock, the log, the streams, and the cache directory."""

import logging
import os
import subprocess
import sys
import threading
import unittest

from fixture import COMPS, Rpm, SystemTest, nevras, script, yumIOC


class Lock(SystemTest):

    def setUp(self):
        super().setUp()
        self.repository('base', [Rpm('alpha')])

    def hold(self, *parts):
        """Another process that holds the lock of this file, and its pid."""
        target = self.path(*parts)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        process = subprocess.Popen([sys.executable, '-c', 'import sys; sys.stdin.read()'],
                                   stdin=subprocess.PIPE)
        self.addCleanup(process.wait)
        self.addCleanup(process.stdin.close)
        with open(target, 'w') as stream:
            stream.write(str(process.pid))
        return process.pid

    def test_aRefusalNamesTheHolder(self):
        pid = self.hold('var/lib/dnf/rpmdb_lock.pid')
        with self.assertRaises(self.names['yum'].Errors.LockError) as caught:
            self.make().lock()
        self.assertIn('pid %d' % pid, caught.exception.value)
        self.assertIn(os.path.basename(sys.executable)[:6], caught.exception.value)
        # The program shows the error log of a refused lock, not the exception's text.
        self.assertIn(('errorlog', 0, caught.exception.value), yumIOC.calls)

    def test_aLockOfADeadProcessIsTakenOver(self):
        process = subprocess.Popen(['true'])
        process.wait()
        target = self.path('var/lib/dnf/rpmdb_lock.pid')
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, 'w') as stream:
            stream.write(str(process.pid))
        self.make().lock()
        with open(target) as stream:
            self.assertEqual(int(stream.read()), os.getpid())

    def test_aDamagedLockFileIsALockError(self):
        target = self.path('var/lib/dnf/rpmdb_lock.pid')
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, 'w') as stream:
            stream.write('who knows')
        with self.assertRaises(self.names['yum'].Errors.LockError):
            self.make().lock()

    def test_theLockOutlivesItsThreadAndItsInstance(self):
        target = self.path('var/lib/dnf/rpmdb_lock.pid')
        thread = threading.Thread(target=lambda: self.make().lock())
        thread.start()
        thread.join()
        self.assertTrue(os.path.exists(target))
        self.collect()
        self.assertTrue(os.path.exists(target))
        # What the library does around a transaction must neither fail nor give the lock up.
        import dnf.lock
        with dnf.lock.build_rpmdb_lock(self.path('var/lib/dnf'), True):
            self.assertTrue(os.path.exists(target))
        self.assertTrue(os.path.exists(target))
        self.make().unlock()
        self.assertFalse(os.path.exists(target))
        self.make().unlock()

    def test_aMetadataLockHeldElsewhereIsARepoErrorAtOnce(self):
        pid = self.hold('var/cache/yum/metadata_lock.pid')
        with self.assertRaises(self.names['yum'].Errors.RepoError) as caught:
            self.make().setupRepos()
        self.assertIn('pid %d' % pid, caught.exception.value)

    def test_aMetadataLockHeldElsewhereStopsTheExtraDataAtOnce(self):
        made = self.collect()
        pid = self.hold('var/cache/yum/metadata_lock.pid')
        with self.assertRaises(self.names['yum'].Errors.YumBaseError) as caught:
            made.collectFileLists()
        self.assertIn('pid %d' % pid, caught.exception.value)


class Logs(unittest.TestCase):

    def setUp(self):
        script()
        yumIOC.clear()
        self.logger = logging.getLogger('dnf')

    def logged(self):
        return [call for call in yumIOC.calls if call[0] in ('log', 'errorlog')]

    def test_levelsAreTheNumbersThatTheLogWindowFiltersOn(self):
        import dnf.logging
        for level in (logging.CRITICAL, logging.ERROR, logging.WARNING, logging.INFO,
                      logging.DEBUG, dnf.logging.DDEBUG, dnf.logging.SUBDEBUG, dnf.logging.TRACE,
                      dnf.logging.ALL):
            self.logger.log(level, 'x')
        self.assertEqual([call[:2] for call in self.logged()],
                         [('errorlog', 0), ('errorlog', 1), ('errorlog', 2), ('log', 2),
                          ('log', 4), ('log', 7), ('log', 8), ('log', 9), ('log', 10)])

    def test_linesAreMaskedAndPrintable(self):
        self.logger.info('from https://bob:secret@host/x and ftp://u@h/')
        self.logger.info('http://h/vantry?user=bob&word=secret&path=/x '
                         'http://h/vantry/r?user=bob&word=secret&path=/x '
                         'http://h/rhel/user=bob/word=secret/x')
        self.logger.info('odd \udce9 \0 text')
        # Half typed, or with the library's file name behind it.
        self.logger.info('http://h/vantry?user=bob&word=secret http://h/vantry?user=bob '
                         'http://h/vantry?user=bob&word=secret/repodata/repomd.xml')
        for call in self.logged():
            self.assertNotIn('secret', call[2])
            self.assertNotIn('bob', call[2])
        self.assertEqual(self.logged()[0][2], 'from https://***@host/x and ftp://***@h/')
        self.assertEqual(self.logged()[2][2], 'odd \ufffd  text')

    def test_aSecondStartAddsNoSecondHandler(self):
        from steward import logs
        streams = sys.stdout, sys.stderr
        try:
            logs.start()
        finally:
            sys.stdout, sys.stderr = streams
        self.logger.info('once')
        self.assertEqual(len(self.logged()), 1)

    def test_streams(self):
        from steward import logs
        for write, name, descriptor in ((yumIOC.stdoutWrite, 'stdoutWrite', 1),
                                        (yumIOC.stderrWrite, 'stderrWrite', 2)):
            stream = logs.Stream(write, descriptor)
            yumIOC.clear()
            print('hello http://a:b@c/', file=stream)
            stream.write(b'bytes')
            stream.flush()
            self.assertEqual(''.join(call[1] for call in yumIOC.named(name)),
                             'hello http://***@c/\nbytes')
            self.assertFalse(stream.isatty())
            self.assertEqual(stream.fileno(), descriptor)

    def test_theScriptReplacesTheStreams(self):
        code = ('import sys; sys.path.insert(0, %r); import fixture\n'
                'from fixture import yumIOC\n'
                'import os; os.environ["VOKSHARE"] = fixture.SHARE\n'
                'names = {"__name__": "__main__"}\n'
                'exec(compile(open(os.path.join(fixture.SHARE, "python/YumIO.py")).read(),'
                ' "YumIO.py", "exec"), names)\n'
                'print("out"); sys.stderr.write("err")\n'
                'sys.__stdout__.write(repr(yumIOC.calls)); sys.__stdout__.flush()'
                % os.path.dirname(os.path.abspath(__file__)))
        result = subprocess.run([sys.executable, '-c', code], stdout=subprocess.PIPE,
                                universal_newlines=True, check=True).stdout
        self.assertIn("('stdoutWrite', 'out')", result)
        self.assertIn("('stderrWrite', 'err')", result)


class Caches(SystemTest):

    def setUp(self):
        super().setUp()
        self.repository('base', [Rpm('alpha')], COMPS)
        self.made = self.collect()
        self.made.collectFileLists()
        self.cache = self.path('var/cache/yum')
        self.repo = next(os.path.join(self.cache, name) for name in os.listdir(self.cache)
                         if name.startswith('base-'))
        yumIOC.clear()

    def files(self):
        return sorted(name for _, _, names in os.walk(self.cache) for name in names)

    def test_metadata(self):
        code, messages = self.made.cleanMetadata()
        self.assertEqual(code, 0)
        self.assertEqual(messages, ['5 metadata files removed'])
        self.assertIn('5 metadata files removed', yumIOC.lines('log'))
        self.assertEqual(self.files(), ['base.solv'])
        self.assertEqual(nevras(self.made.lists.available), ['alpha-1.0-1.noarch'])

    def test_packages(self):
        os.mkdir(os.path.join(self.repo, 'packages'))
        with open(os.path.join(self.repo, 'packages', 'a-1-1.noarch.rpm'), 'w'):
            pass
        self.assertEqual(self.made.cleanPackages(), (0, ['1 package file removed']))
        self.assertIn('primary.xml.gz', self.files())
        self.assertNotIn('a-1-1.noarch.rpm', self.files())

    def test_databases(self):
        self.assertEqual(self.made.cleanSqlite(), (0, ['1 database file removed']))
        self.assertNotIn('base.solv', self.files())

    def test_whatDoesNotExistIsCleanedWithSuccess(self):
        self.assertEqual(self.made.cleanHeaders()[0], 0)
        self.assertEqual(self.made.cleanPickles()[0], 0)

    def test_linksAreNotFollowedOut(self):
        outside = os.path.join(self.top, 'outside')
        os.makedirs(os.path.join(outside, 'repodata'))
        kept = os.path.join(outside, 'repodata', 'primary.xml')
        with open(kept, 'w'):
            pass
        os.symlink(outside, os.path.join(self.cache, 'other-0123456789abcdef'))
        os.symlink(kept, os.path.join(self.repo, 'repodata', 'link.xml'))
        self.made.cleanMetadata()
        self.assertTrue(os.path.exists(kept))

    def test_foreignFilesStay(self):
        for name in ('notes.xml', 'base-0123456789abcdef.txt'):
            with open(os.path.join(self.cache, name), 'w'):
                pass
        for clean in (self.made.cleanHeaders, self.made.cleanPackages, self.made.cleanMetadata,
                      self.made.cleanPickles, self.made.cleanSqlite):
            self.assertEqual(clean()[0], 0)
        self.assertEqual(self.files(), ['base-0123456789abcdef.txt', 'notes.xml'])

    def test_aMissingCacheDirectoryIsNoFailure(self):
        import shutil
        shutil.rmtree(self.cache)
        self.assertEqual(self.made.cleanMetadata()[0], 0)

    def test_afterCleaningACollectionFetchesAnew(self):
        self.made.cleanMetadata()
        self.made.cleanSqlite()
        self.server.forget()
        self.again(self.made)
        self.assertEqual(self.server.names(), ['repomd.xml', 'comps.xml.gz', 'primary.xml.gz'])


if __name__ == '__main__':
    unittest.main()
