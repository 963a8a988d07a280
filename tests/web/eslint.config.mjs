// ESLint's flat config for the page scripts (src/**/scripts/*.js) and these tests. Run from the
// repository's root: `node tests/web/node_modules/eslint/bin/eslint.js --config tests/web/eslint.config.mjs`
// (the CTest test web.lint does).
import js from '@eslint/js';
import globals from 'globals';

export default [
  { ignores: ['**/node_modules/**', 'build*/**'] },
  js.configs.recommended,
  {
    // Scripts injected into the program's pages: plain browser scripts, each one function
    // expression.
    files: ['src/**/scripts/*.js', 'bench/**/*.js'],
    languageOptions: {
      ecmaVersion: 2022,
      sourceType: 'script',
      globals: { ...globals.browser },
    },
    linterOptions: { reportUnusedDisableDirectives: 'error' },
    rules: {
      strict: ['error', 'function'],
      // bridge_script() puts each file inside an expression: one function expression, nothing else.
      'no-restricted-syntax': ['error',
        {
          selector: "Program > :not(ExpressionStatement[expression.type='FunctionExpression'])",
          message: 'A page script is one function expression.',
        },
        {
          selector: 'Program > * ~ *',
          message: 'A page script is one function expression.',
        }],
    },
  },
  {
    // The page tests: Node modules whose page.evaluate callbacks run in the browser.
    files: ['tests/web/**/*.mjs'],
    languageOptions: {
      ecmaVersion: 'latest',
      sourceType: 'module',
      globals: { ...globals.node, ...globals.browser },
    },
  },
];
