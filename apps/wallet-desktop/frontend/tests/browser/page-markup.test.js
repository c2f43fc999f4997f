// The shipped document as built: head, body layout, the ids and texts the
// flows rely on, and nothing inline that the security policy would refuse.
import assert from 'node:assert/strict';
import test from 'node:test';
import { BROWSER_TEST, builtFiles, builtMarkup, openPage } from './harness.js';

const markup = builtMarkup();

// Parses the shipped markup inside the page, without running any of it, and
// hands the document to `inspect` there.
function inspectMarkup(session, inspect, argument) {
  return session.page.evaluate(
    ([html, source, value]) => {
      const doc = new DOMParser().parseFromString(html, 'text/html');
      return globalThis[source](doc, value);
    },
    [markup, inspect, argument],
  );
}

// Inspection functions are installed in the page under a name, since the
// policy refuses building functions from text.
async function installInspections(session) {
  await session.page.evaluate(() => {
    globalThis.headOf = (doc) =>
      Array.from(doc.head.children).map((element) => ({
        tag: element.tagName.toLowerCase(),
        attributes: Object.fromEntries(Array.from(element.attributes).map((a) => [a.name, a.value])),
        text: element.tagName === 'TITLE' ? element.textContent : undefined,
      }));
    globalThis.bodyLayout = (doc) =>
      Array.from(doc.body.children).map((element) => `${element.tagName.toLowerCase()}#${element.id}.${Array.from(element.classList).join('.')}`);
    globalThis.textsOf = (doc, ids) =>
      Object.fromEntries(ids.map((id) => [id, doc.getElementById(id)?.textContent.replace(/\s+/g, ' ').trim() ?? null]));
    globalThis.attributesOf = (doc, [ids, names]) =>
      Object.fromEntries(
        ids.map((id) => {
          const element = doc.getElementById(id);
          return [id, element ? Object.fromEntries(names.map((name) => [name, element.getAttribute(name)])) : null];
        }),
      );
    globalThis.hiddenIds = (doc) => Array.from(doc.querySelectorAll('[hidden]')).map((element) => element.id).sort();
    globalThis.disabledIds = (doc) => Array.from(doc.querySelectorAll(':disabled')).map((element) => element.id).sort();
    globalThis.passwordFields = (doc) =>
      Array.from(doc.querySelectorAll('input[type=password]')).map((field) => ({
        id: field.id,
        maxLength: field.maxLength,
        required: field.required,
        autocomplete: field.getAttribute('autocomplete'),
        label: doc.querySelector(`label[for="${field.id}"]`)?.textContent.trim() ?? null,
      }));
    globalThis.errorLines = (doc) =>
      Array.from(doc.querySelectorAll('[id$="-error"]')).map((line) => ({
        id: line.id,
        role: line.getAttribute('role'),
        hidden: line.hidden,
        text: line.textContent,
      }));
    globalThis.dialogSummary = (doc) =>
      Array.from(doc.querySelectorAll('dialog')).map((dialog) => ({
        id: dialog.id,
        eyebrow: dialog.querySelector('.eyebrow')?.textContent ?? null,
        heading: dialog.querySelector('h2')?.textContent ?? null,
        closeButtons: Array.from(dialog.querySelectorAll('.dialog-close')).map((button) => ({
          text: button.textContent,
          label: button.getAttribute('aria-label'),
          closes: button.dataset.closes,
        })),
      }));
    globalThis.inlineContent = (doc) => ({
      styleElements: doc.querySelectorAll('style').length,
      styleAttributes: doc.querySelectorAll('[style]').length,
      inlineScripts: Array.from(doc.querySelectorAll('script')).filter((script) => !script.src).length,
      handlerAttributes: Array.from(doc.querySelectorAll('*')).flatMap((element) =>
        Array.from(element.attributes).filter((attribute) => attribute.name.startsWith('on')).map((a) => a.name),
      ),
    });
    globalThis.duplicateIds = (doc) => {
      const seen = new Set();
      const duplicates = [];
      for (const element of doc.querySelectorAll('[id]')) {
        if (seen.has(element.id)) duplicates.push(element.id);
        seen.add(element.id);
      }
      return duplicates;
    };
  });
}

async function markupSession(t) {
  const session = await openPage(t, { bridge: null });
  await installInspections(session);
  return session;
}

test('the build is one page, one module script, one style sheet and the mark image', () => {
  const files = builtFiles();
  assert.equal(files.length, 4, files.join(', '));
  assert.ok(files.includes('index.html'));
  assert.ok(files.includes('tessal-mark.svg'));
  assert.equal(files.filter((file) => /^assets\/index-[\w-]+\.js$/.test(file)).length, 1);
  assert.equal(files.filter((file) => /^assets\/index-[\w-]+\.css$/.test(file)).length, 1);
  assert.ok(markup.startsWith('<!DOCTYPE html>'));
});

test('the head holds, in order, charset, viewport, theme, description, title, icon, script and style', BROWSER_TEST, async (t) => {
  const session = await markupSession(t);
  const head = await inspectMarkup(session, 'headOf');
  assert.deepEqual(
    head.map((element) => element.tag),
    ['meta', 'meta', 'meta', 'meta', 'title', 'link', 'script', 'link'],
  );
  assert.deepEqual(head[0].attributes, { charset: 'UTF-8' });
  assert.deepEqual(head[1].attributes, { name: 'viewport', content: 'width=device-width, initial-scale=1.0' });
  assert.deepEqual(head[2].attributes, { name: 'theme-color', content: '#05060b' });
  assert.deepEqual(head[3].attributes, {
    name: 'description',
    content: 'Локальный кошелёк Tessal для зашифрованного хранения ключей TSL.',
  });
  assert.equal(head[4].text, 'Tessal Wallet');
  assert.deepEqual(head[5].attributes, { rel: 'icon', type: 'image/svg+xml', href: '/tessal-mark.svg' });
  assert.equal(head[6].attributes.type, 'module');
  assert.equal(head[6].attributes.crossorigin, '');
  assert.match(head[6].attributes.src, /^\/assets\/index-[\w-]+\.js$/);
  assert.equal(head[7].attributes.rel, 'stylesheet');
  assert.equal(head[7].attributes.crossorigin, '');
  assert.match(head[7].attributes.href, /^\/assets\/index-[\w-]+\.css$/);
  assert.equal(await session.page.getAttribute('html', 'lang'), 'ru');
  assert.equal(await session.page.title(), 'Tessal Wallet');
});

test('nothing inline: no style elements or attributes, no inline scripts, no handler attributes', BROWSER_TEST, async (t) => {
  const session = await markupSession(t);
  const expected = { styleElements: 0, styleAttributes: 0, inlineScripts: 0, handlerAttributes: [] };
  assert.deepEqual(await inspectMarkup(session, 'inlineContent'), expected);
  // The running page adds none either.
  const live = await session.page.evaluate(() => globalThis.inlineContent(document));
  assert.deepEqual(live, expected);
  assert.deepEqual(await inspectMarkup(session, 'duplicateIds'), []);
});

test('the page loads only its own files from its own origin', BROWSER_TEST, async (t) => {
  const session = await openPage(t, { bridge: null });
  const paths = session.requests.map((url) => {
    const parsed = new URL(url);
    assert.equal(parsed.origin, session.origin, url);
    return parsed.pathname.replace(/index-[\w-]+\./, 'index-*.');
  });
  // A headless browser may skip the icon; nothing else may be asked for.
  const withoutIcon = paths.filter((file) => file !== '/tessal-mark.svg').sort();
  assert.deepEqual(withoutIcon, ['/assets/index-*.css', '/assets/index-*.js', '/index.html']);
  const icon = await session.page.evaluate(async () => {
    const image = new Image();
    image.src = '/tessal-mark.svg';
    await image.decode();
    return { width: image.naturalWidth, height: image.naturalHeight };
  });
  assert.deepEqual(icon, { width: 40, height: 40 });
});

test('the body holds the backdrop layers, the shell, the overlay, eleven dialogs and the toasts, in order', BROWSER_TEST, async (t) => {
  const session = await markupSession(t);
  assert.deepEqual(await inspectMarkup(session, 'bodyLayout'), [
    'div#bg.bg',
    'div#gridbg.gridbg',
    'div#noise.noise',
    'div#app-shell.app-shell',
    'div#setup-overlay.setup-overlay',
    'dialog#create-dialog.modal',
    'dialog#restore-dialog.modal',
    'dialog#replace-dialog.modal',
    'dialog#open-dialog.modal',
    'dialog#forget-dialog.modal',
    'dialog#created-recovery-dialog.modal',
    'dialog#recovery-dialog.modal',
    'dialog#backup-dialog.modal',
    'dialog#change-password-dialog.modal',
    'dialog#subaddress-dialog.modal',
    'dialog#qr-dialog.modal.modal-narrow',
    'div#toasts.toasts',
  ]);
  const layers = await session.page.evaluate(() =>
    ['bg', 'gridbg', 'noise'].map((id) => ({
      id,
      ariaHidden: document.getElementById(id).getAttribute('aria-hidden'),
      pointerEvents: getComputedStyle(document.getElementById(id)).pointerEvents,
    })),
  );
  for (const layer of layers) assert.deepEqual(layer, { id: layer.id, ariaHidden: 'true', pointerEvents: 'none' });
  assert.equal(await session.page.locator('#bg .blob').count(), 3);
  assert.equal(await session.page.getAttribute('#toasts', 'aria-live'), 'polite');
});

test('the texts of the markup, byte for byte', BROWSER_TEST, async (t) => {
  const session = await markupSession(t);
  const expected = {
    'wallet-state': 'кошелёк закрыт',
    'network-status': 'синхронизация не подключена',
    'footer-profile': 'TSL · профиль',
    statusbar: 'локальный режим · TSL · профиль ключи остаются на устройстве Tessal Wallet',
    'wallet-total': '—',
    'wallet-note-count': '—',
    'dash-address': '—',
    'copy-dash-address': '',
    'notes-status': 'Откройте или создайте файл кошелька, чтобы увидеть его локальную сводку.',
    'chain-status-detail':
      'Кошелёк хранит ключи локально. Проверка обозревателя доступна только через локальный узел Tessal; синхронизация кошелька пока не подключена.',
    'chain-tip-line': 'Хэш верхнего блока —',
    'chain-tip-hash': '—',
    'refresh-node-status': 'Проверить локальный узел',
    'receive-address': '—',
    'copy-receive-address': 'Скопировать адрес',
    'show-receive-qr': 'Показать QR',
    'export-receive-record': 'Сохранить запись',
    'subaddress-value': '—',
    'create-subaddress': 'Создать адрес',
    'copy-subaddress': 'Скопировать',
    'export-subaddress-record': 'Сохранить .tslr',
    'subaddress-status':
      'Диапазон созданных адресов хранится в зашифрованном состоянии кошелька. Сканирование сети ещё не подключено; средства пока не принимаются.',
    'recipient-address': '',
    'choose-recipient-record': 'Выбрать .tslr',
    'recipient-record-name': 'Файл не выбран',
    'verify-recipient-record': 'Проверить запись',
    'recipient-record-status': 'Проверка выполняется только на этом устройстве. Адрес не отправляется узлу.',
    'active-wallet-path': 'Файл не открыт.',
    'switch-wallet': 'Сменить кошелёк',
    'wallet-status': '',
    'recovery-open': 'Показать',
    'change-password-open': 'Сменить',
    'backup-open': 'Создать копию',
    'setup-title': 'Добро пожаловать в Tessal Wallet',
    'setup-create': 'Создать кошелёк',
    'setup-open': 'Открыть другой файл',
    'setup-restore': 'Восстановить',
    'setup-existing':
      'Файл кошелька уже существует по умолчанию: Разблокировать существующий кошелёк',
    'setup-unlock-existing': 'Разблокировать существующий кошелёк',
    'setup-error': '',
    'unlock-wallet-name': 'Tessal Wallet.tslw',
    'unlock-wallet-path': '',
    'unlock-submit': 'Открыть кошелёк',
    'unlock-choose-other': 'Выбрать другой файл',
    'unlock-forget': 'Забыть / сменить кошелёк',
    'open-path-label': 'Выберите файл .tslw.',
    'open-submit': 'Открыть локально',
    'forget-cancel': 'Отмена',
    'forget-confirm': 'Сменить кошелёк',
    'create-submit': 'Создать кошелёк',
    'restore-submit': 'Восстановить кошелёк',
    'replace-path': '',
    'replace-cancel': 'Отмена',
    'replace-confirm': 'Заменить и сохранить копию',
    'finish-create': 'Продолжить',
    'recovery-submit': 'Проверить и показать',
    'recovery-hide': 'Скрыть фразу',
    'backup-submit': 'Создать копию',
    'change-password-submit': 'Сохранить новый пароль',
    'subaddress-submit': 'Создать адрес',
    toasts: '',
  };
  assert.deepEqual(await inspectMarkup(session, 'textsOf', Object.keys(expected)), expected);

  const paragraphs = await session.page.evaluate(
    (html) =>
      Array.from(new DOMParser().parseFromString(html, 'text/html').querySelectorAll('p, .setup-warning, .sidebar-foot, .address-row, .chip-row'))
        .map((element) => element.textContent.replace(/\s+/g, ' ').trim()),
    markup,
  );
  for (const text of [
    'Создайте новый кошелёк — зашифрованный файл автоматически сохранится в папке данных приложения. Или откройте другой файл .tslw. Пароль и ключи обрабатываются локально.',
    'Сеть не синхронизируется. Этот кошелёк пока не может подтверждать баланс, отправлять транзакции или принимать реальные средства.',
    'Файл: Tessal Wallet.tslw',
    'T TSL локальное хранилище',
    'Адрес для получения —',
    'Записей — Сеть не проверена',
    'Показанная сумма берётся из локального зашифрованного хранилища и не подтверждена текущей цепочкой. Сканирование блокчейна пока не подключено.',
    'Для поиска ML-KEM-ключа сохраните подписанную запись .tslr отдельно от короткого адреса. Сеть ещё не синхронизируется: средства пока не принимаются.',
    'QR содержит короткий адрес. Подписанная запись .tslr передаётся отдельно.',
    'Для безопасной отправки нужны синхронизация с проверенной цепочкой и готовое приватное доказательство транзакции. Кошелёк пока не создаёт и не транслирует платежи.',
    'Локальные записи нот доступны в обзоре. Сканер цепочки и история переводов ещё не подключены.',
    'Этот экран не запускает майнинг и не показывает выдуманный хешрейт. Управление майнером появится после безопасной интеграции с узлом Tessal.',
    'Пароль должен содержать не менее 12 байт UTF-8. Файл кошелька будет создан автоматически в папке данных приложения. Запишите фразу восстановления отдельно от файла.',
    'Введите фразу Tessal. Приложение проверит её в локальном ядре и сохранит новый зашифрованный файл в папке данных приложения.',
    'По умолчанию уже сохранён файл кошелька:',
    'Существующий файл не удаляется: перед созданием нового он будет сохранён рядом как резервная копия .bak (вместе со служебными заметками). Продолжить?',
    'Файл кошелька на диске не будет удалён — он останется по прежнему пути и его можно будет открыть снова. Вернуться к экрану создания/восстановления?',
    'Эти слова дают доступ к кошельку. Запишите их офлайн и никому не отправляйте. Tessal использует собственную фразу восстановления, совместимость с другими кошельками не заявляется.',
    'Не копируйте фразу в сообщения и не делайте снимки экрана. Она скроется при сворачивании приложения.',
    'Подтвердите пароль и выберите новое место. Существующий файл не перезаписывается.',
    'Индекс адреса будет сохранён в зашифрованном состоянии кошелька, чтобы его можно было включить в сканирование.',
    'QR содержит только короткий адрес. До синхронизации сети он не принимает средства.',
  ]) {
    assert.ok(paragraphs.includes(text), `missing text: ${text}`);
  }
});

test('title bar buttons, labels and groups', BROWSER_TEST, async (t) => {
  const session = await markupSession(t);
  const attributes = await inspectMarkup(session, 'attributesOf', [
    ['btnLock', 'win-min', 'win-max', 'win-close', 'window-controls', 'sidebar', 'copy-dash-address', 'receive-qr', 'receive-qr-large'],
    ['title', 'aria-label', 'role', 'disabled', 'width', 'height', 'alt'],
  ]);
  const expected = (values) => ({ title: null, 'aria-label': null, role: null, disabled: null, width: null, height: null, alt: null, ...values });
  assert.deepEqual(attributes, {
    btnLock: expected({ title: 'Закрыть кошелёк', 'aria-label': 'Закрыть кошелёк', disabled: '' }),
    'win-min': expected({ title: 'Свернуть', 'aria-label': 'Свернуть окно' }),
    'win-max': expected({ title: 'Развернуть или восстановить', 'aria-label': 'Развернуть или восстановить окно' }),
    'win-close': expected({ title: 'Закрыть', 'aria-label': 'Закрыть Tessal Wallet' }),
    'window-controls': expected({ role: 'group', 'aria-label': 'Управление окном' }),
    sidebar: expected({ 'aria-label': 'Разделы кошелька' }),
    'copy-dash-address': expected({ title: 'Скопировать адрес', 'aria-label': 'Скопировать адрес' }),
    'receive-qr': expected({ width: '225', height: '225', alt: 'QR-код короткого адреса Tessal' }),
    'receive-qr-large': expected({ width: '240', height: '240', alt: 'QR-код короткого адреса Tessal' }),
  });
  // The copy button's mark is drawn by the page itself (two squares), not a
  // character that the system fonts may lack; its name stays in the label.
  assert.deepEqual(
    await session.page.evaluate(() => {
      const button = document.getElementById('copy-dash-address');
      const mark = button.querySelector('svg.copy-mark');
      return { text: button.textContent, hidden: mark?.getAttribute('aria-hidden'), squares: mark?.querySelectorAll('rect').length };
    }),
    { text: '', hidden: 'true', squares: 2 },
  );
  const fieldLabels = await inspectMarkup(session, 'attributesOf', [
    ['receive-address', 'subaddress-value', 'recipient-address', 'created-recovery-words'],
    ['aria-label', 'rows', 'readonly', 'maxlength', 'spellcheck', 'placeholder'],
  ]);
  assert.deepEqual(fieldLabels, {
    'receive-address': { 'aria-label': 'Короткий публичный адрес Tessal', rows: '3', readonly: '', maxlength: null, spellcheck: 'false', placeholder: null },
    'subaddress-value': { 'aria-label': 'Дополнительный короткий адрес Tessal', rows: '2', readonly: '', maxlength: null, spellcheck: 'false', placeholder: null },
    'recipient-address': { 'aria-label': 'Короткий адрес получателя Tessal', rows: '2', readonly: null, maxlength: '80', spellcheck: 'false', placeholder: 'tsl2:…' },
    'created-recovery-words': { 'aria-label': 'Фраза восстановления', rows: '4', readonly: '', maxlength: null, spellcheck: 'false', placeholder: null },
  });
});

test('every password field takes at most 1024 characters, is required and labelled', BROWSER_TEST, async (t) => {
  const session = await markupSession(t);
  const current = 'current-password';
  const fresh = 'new-password';
  const field = (id, autocomplete, label) => ({ id, maxLength: 1024, required: true, autocomplete, label });
  assert.deepEqual(await inspectMarkup(session, 'passwordFields'), [
    field('unlock-password', current, 'Пароль кошелька'),
    field('create-password', fresh, 'Пароль'),
    field('create-confirm', fresh, 'Повторите пароль'),
    field('restore-password', fresh, 'Новый пароль'),
    field('restore-confirm', fresh, 'Повторите пароль'),
    field('open-password', current, 'Пароль кошелька'),
    field('recovery-password', current, 'Пароль кошелька'),
    field('backup-password', current, 'Пароль кошелька'),
    field('current-password', current, 'Текущий пароль'),
    field('new-password', fresh, 'Новый пароль'),
    field('new-password-confirm', fresh, 'Повторите новый пароль'),
    field('subaddress-password', current, 'Пароль кошелька'),
  ]);
});

test('error lines carry the alert role and are hidden while empty', BROWSER_TEST, async (t) => {
  const session = await markupSession(t);
  const lines = await inspectMarkup(session, 'errorLines');
  assert.deepEqual(
    lines.map((line) => line.id),
    ['setup-error', 'unlock-error', 'create-error', 'restore-error', 'open-error', 'recovery-error', 'backup-error', 'change-password-error', 'subaddress-error'],
  );
  for (const line of lines) assert.deepEqual(line, { id: line.id, role: 'alert', hidden: true, text: '' });
  const statusRoles = await inspectMarkup(session, 'attributesOf', [
    ['wallet-status', 'subaddress-status', 'recipient-record-status'],
    ['role'],
  ]);
  for (const value of Object.values(statusRoles)) assert.deepEqual(value, { role: 'status' });
});

test('hidden and disabled in the markup', BROWSER_TEST, async (t) => {
  const session = await markupSession(t);
  assert.deepEqual(await inspectMarkup(session, 'hiddenIds'), [
    'backup-error',
    'chain-tip-line',
    'change-password-error',
    'create-error',
    'create-target-note',
    'history',
    'mining',
    'open-error',
    'receive',
    'recovery-error',
    'recovery-result',
    'restore-error',
    'restore-target-note',
    'send',
    'settings',
    'setup-error',
    'setup-existing',
    'setup-overlay',
    'subaddress-error',
    'unlock-card',
    'unlock-error',
    'wallet-status',
  ]);
  assert.deepEqual(await inspectMarkup(session, 'disabledIds'), [
    'btnLock',
    'copy-subaddress',
    'export-subaddress-record',
    'finish-create',
  ]);
});

test('eleven dialogs with their headings; every one but the new phrase has a close button naming it', BROWSER_TEST, async (t) => {
  const session = await markupSession(t);
  const close = (id) => [{ text: '×', label: 'Закрыть', closes: id }];
  assert.deepEqual(await inspectMarkup(session, 'dialogSummary'), [
    { id: 'create-dialog', eyebrow: 'Новый зашифрованный файл', heading: 'Создать кошелёк', closeButtons: close('create-dialog') },
    { id: 'restore-dialog', eyebrow: 'Восстановление Tessal', heading: 'Импортировать кошелёк', closeButtons: close('restore-dialog') },
    { id: 'replace-dialog', eyebrow: 'Файл уже существует', heading: 'Заменить кошелёк по умолчанию?', closeButtons: close('replace-dialog') },
    { id: 'open-dialog', eyebrow: 'Локальный файл', heading: 'Открыть кошелёк', closeButtons: close('open-dialog') },
    { id: 'forget-dialog', eyebrow: 'Смена кошелька', heading: 'Вернуться к созданию или восстановлению?', closeButtons: close('forget-dialog') },
    { id: 'created-recovery-dialog', eyebrow: 'Секрет · только локально', heading: 'Сохраните фразу восстановления', closeButtons: [] },
    { id: 'recovery-dialog', eyebrow: 'Повторная проверка пароля', heading: 'Фраза восстановления', closeButtons: close('recovery-dialog') },
    { id: 'backup-dialog', eyebrow: 'Копия остаётся зашифрованной', heading: 'Резервная копия', closeButtons: close('backup-dialog') },
    { id: 'change-password-dialog', eyebrow: 'Перешифрование файла', heading: 'Сменить пароль', closeButtons: close('change-password-dialog') },
    { id: 'subaddress-dialog', eyebrow: 'Дополнительный адрес', heading: 'Подтвердите пароль', closeButtons: close('subaddress-dialog') },
    { id: 'qr-dialog', eyebrow: 'Публичный адрес', heading: 'QR-код', closeButtons: close('qr-dialog') },
  ]);
});
